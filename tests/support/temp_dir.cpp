// A scratch directory for one test.
#include "support/temp_dir.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quilbex::testing {

// A directory with a unique name lives as long as its object, which can also move the whole
// process into it and back. The free functions below fill and inspect such directories. Since the
// current directory is shared by the process, objects that enter must be destroyed in reverse
// order of creation.
ScratchDirectory::ScratchDirectory(bool enter) : entered_(enter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quilbex-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (entered_) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  if (entered_) std::filesystem::current_path(previous_, ignored);
  // A test may have taken away its own access to the directory; without it the contents could not
  // be removed. Subdirectories are not changed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::File(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string, with no error.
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

void MakeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0640) != 0) throw std::runtime_error("mkfifo failed: " + path);
}

void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The >= leaves room for the final NUL: with a 108-byte sun_path, 107 characters is the longest
  // path.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("bind failed: " + path);
}

}  // namespace quilbex::testing
