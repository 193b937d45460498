// A scratch directory for one test.
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quilbex::testing {

namespace {

// A new directory of its own under the system's temporary directory.
std::string MakeTemporaryDirectory() {
#ifdef _WIN32
  static std::mt19937_64 generator{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quilbex-test-" + std::to_string(generator() % 1000000000));
    if (std::filesystem::create_directory(path)) return path.string();
  }
  throw std::runtime_error("cannot make a temporary directory");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "quilbex-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
#endif
}

}  // namespace

ScratchDirectory::ScratchDirectory(bool enter) : entered_(enter) {
  path_ = MakeTemporaryDirectory();
  if (entered_) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  if (entered_) std::filesystem::current_path(previous_, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> SortedNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScratchDirectory::File(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

#ifndef _WIN32
void MakeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0640) != 0) throw std::runtime_error("mkfifo failed: " + path);
}

void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("bind failed: " + path);
}

#endif

}  // namespace quilbex::testing
