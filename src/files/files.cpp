// The parts of files.h that are the same on every host: the temporary files' names,
// reading a whole one, replacing one, and letting go of a lock.
#include "files/files.h"

#include <cstring>
#include <mutex>
#include <random>
#include <utility>

#include "files/files_shared.h"

namespace quilbex::files {

namespace {

constexpr std::string_view kTemporaryPrefix = ".quilbex-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryRandomLength = 8;
constexpr char kTemporaryDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The mutex guards files, as replacements on several threads may add to it while another takes the
// list.
struct LeftBehindFiles {
  std::mutex mutex;
  std::vector<LeftBehind> files;
};

LeftBehindFiles& LeftBehindOfThisProcess() {
  static LeftBehindFiles left;
  return left;
}

}  // namespace

void NoteLeftBehind(LeftBehind left) {
  LeftBehindFiles& all = LeftBehindOfThisProcess();
  std::lock_guard<std::mutex> hold(all.mutex);
  all.files.push_back(std::move(left));
}

std::vector<LeftBehind> TakeLeftBehind() {
  LeftBehindFiles& all = LeftBehindOfThisProcess();
  std::lock_guard<std::mutex> hold(all.mutex);
  // Hands over the whole list and leaves an empty one under the same lock, so each entry is
  // reported once and none added meanwhile is lost.
  return std::exchange(all.files, {});
}

std::string TemporaryNameIn(const std::string& prefix, std::uint64_t process) {
  // Seeded once, on the first call; the process number passed by later calls has no effect.
  static std::mt19937_64 generator{std::random_device{}() ^ process};
  std::string name = prefix + std::string(kTemporaryPrefix);
  for (std::size_t i = 0; i < kTemporaryRandomLength; ++i) {
    // The array's size counts its closing null, so one is subtracted: 37 - 1 gives indexes 0 to
    // 35.
    name.push_back(kTemporaryDigits[generator() % (sizeof kTemporaryDigits - 1)]);
  }
  return name + std::string(kTemporarySuffix);
}

// Expects the bare file name, without the directory prefix that TemporaryNameIn puts in front. For
// example ".quilbex-0a1b2c3d.tmp" passes, while the same name with a capital letter does not.
bool IsTemporaryName(std::string_view name) {
  // The length, 9 + 8 + 4 = 21, is tested first, so the subtraction and substr calls after it stay
  // in range.
  if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomLength + kTemporarySuffix.size() ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  for (char c : name.substr(kTemporaryPrefix.size(), kTemporaryRandomLength)) {
    // strchr also finds the closing null of the digits, so a null character in the name needs its
    // own test.
    if (std::strchr(kTemporaryDigits, c) == nullptr || c == '\0') return false;
  }
  return true;
}

Result<std::string> ReadFileBytes(const std::string& path) {
  InputFile file;
  if (Result<void> opened = file.Open(path); !opened) return opened.error();
  Result<std::uint64_t> size_bytes = file.Size();
  if (!size_bytes) return size_bytes.error();
  // The read itself stops at the size the file had at the open.
  std::string bytes(static_cast<std::size_t>(*size_bytes), '\0');
  Result<std::size_t> read = file.Read(bytes.data(), bytes.size());
  if (!read) return read.error();
  const std::size_t got = *read;
  // Cuts off the zero bytes left at the end when the file shrank between Size and Read.
  bytes.resize(got);
  return bytes;
}

Result<void> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  FileReplacement replacement;
  // A single file forms its own group, so the number 0 is arbitrary. On an early return the
  // replacement's destructor removes whatever was not committed.
  if (Result<void> prepared = replacement.Prepare(0, path, bytes); !prepared) {
    return prepared;
  }
  std::vector<FileReplacement::Failure> failures = replacement.Commit();
  // With one file prepared, the first failure tells the whole story; only its reason is passed on,
  // since the caller knows the path.
  if (!failures.empty()) return quilbex::Failure(failures.front().reason);
  return Result<void>{};
}

DirectoryLock::~DirectoryLock() { Release(); }

}  // namespace quilbex::files
