// The parts of files.h that are the same on every host: the temporary files' names,
// moving an open file, reading a whole one, replacing one, and letting go of a lock.
#include "files/files.h"

#include <cstring>
#include <random>

#include "files/files_shared.h"

namespace quilbex::console {

namespace {

constexpr std::string_view kTemporaryPrefix = ".quilbex-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryRandomLength = 8;
constexpr char kTemporaryDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

std::string TemporaryNameIn(const std::string& prefix, std::uint64_t process) {
  static std::mt19937_64 generator{std::random_device{}() ^ process};
  std::string name = prefix + std::string(kTemporaryPrefix);
  for (std::size_t i = 0; i < kTemporaryRandomLength; ++i) {
    name.push_back(kTemporaryDigits[generator() % (sizeof kTemporaryDigits - 1)]);
  }
  return name + std::string(kTemporarySuffix);
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomLength + kTemporarySuffix.size() ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  for (char c : name.substr(kTemporaryPrefix.size(), kTemporaryRandomLength)) {
    if (std::strchr(kTemporaryDigits, c) == nullptr || c == '\0') return false;
  }
  return true;
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_),
      position_bytes_(other.position_bytes_),
      size_at_open_bytes_(other.size_at_open_bytes_) {
  other.fd_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    position_bytes_ = other.position_bytes_;
    size_at_open_bytes_ = other.size_at_open_bytes_;
    other.fd_ = -1;
  }
  return *this;
}

InputFile::~InputFile() { Close(); }

FileResult ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  InputFile file;
  if (FileResult opened = file.Open(path); !opened) return opened;
  std::uint64_t size_bytes = 0;
  if (FileResult sized = file.Size(size_bytes); !sized) return sized;
  // The read itself stops at the size the file had at the open.
  bytes.resize(static_cast<std::size_t>(size_bytes));
  std::size_t got = 0;
  FileResult read = file.Read(bytes.data(), bytes.size(), got);
  bytes.resize(read ? got : 0);
  return read;
}

FileResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
  FileReplacement replacement;
  bool unchanged = false;
  if (FileResult prepared = replacement.Prepare(0, path, bytes, unchanged); !prepared) {
    return prepared;
  }
  std::vector<FileReplacement::Failure> failures = replacement.Commit();
  if (!failures.empty()) return FileResult::Failure(failures.front().reason);
  return FileResult::Success();
}

DirectoryLock::~DirectoryLock() { Release(); }

}  // namespace quilbex::console
