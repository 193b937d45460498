// Directories beside QUILBEX.CFG: the POSIX side of directories.h, reached as every board
// file is (path_walk.h), the directory itself never through a link.
#include "files/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/path_walk_posix.h"

namespace quilbex::files {

namespace {

Result<void> StandingThere(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return Result<void>{};
  const char* what = S_ISLNK(info.st_mode) ? "a link" : "not a directory";
  return quilbex::Failure(
      "is " + std::string(what) + "; it was left as it is. Move it away, or make it a directory",
      Fault::kNotAFile);
}

// The directory that holds `path` open, and what stands at its last name (none: kMissing).
Result<void> LookAt(const std::string& path, int& holder_fd, std::string& name, struct stat& info,
                    std::string& reached) {
  if (Result<void> opened = OpenHoldingDirectory(path, holder_fd, reached, name); !opened) {
    return opened;
  }
  if (::fstatat(holder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Result<void>{};
  Result<void> failed = LastSystemError();
  if (errno == ENOENT) failed.error().fault = Fault::kMissing;
  return failed;
}

struct ClosedAtEnd {
  int& fd;
  ~ClosedAtEnd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

namespace {

// Only `checking`, nothing is made: the answer says whether it would be.
Result<void> MakeDirectoryIfMissing(const std::string& path, bool checking) {
  int holder_fd = -1;
  ClosedAtEnd closed{holder_fd};
  std::string name;
  std::string reached;
  struct stat info {};
  Result<void> found = LookAt(path, holder_fd, name, info, reached);
  if (FailedWith(found, Fault::kMissing) && holder_fd >= 0) {
    if (checking ? ::faccessat(holder_fd, ".", W_OK | X_OK, AT_EACCESS) == 0
                 : ::mkdirat(holder_fd, name.c_str(), 0777) == 0) {
      return Result<void>{};
    }
    // Another run may have made it a moment ago.
    if (errno != EEXIST) return CannotCreateIn(holder_fd, reached.empty() ? "." : reached, errno);
    ::close(holder_fd);
    found = LookAt(path, holder_fd, name, info, reached);
  }
  if (!found) return found;
  return StandingThere(info);
}

}  // namespace

Result<void> MakeDirectoryIfMissing(const std::string& path) {
  return MakeDirectoryIfMissing(path, false);
}

Result<void> CheckMakeDirectory(const std::string& path) {
  return MakeDirectoryIfMissing(path, true);
}

Result<std::vector<std::string>> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  int holder_fd = -1;
  ClosedAtEnd closed{holder_fd};
  std::string name;
  std::string reached;
  struct stat info {};
  if (Result<void> found = LookAt(path, holder_fd, name, info, reached); !found) {
    if (FailedWith(found, Fault::kMissing)) {
      return quilbex::Failure(std::strerror(ENOENT), Fault::kMissing);
    }
    return found.error();
  }
  if (Result<void> there = StandingThere(info); !there) return there.error();
  const int fd = ::openat(holder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastSystemError();
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    Result<void> failed = LastSystemError();
    ::close(fd);
    return failed.error();
  }
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") names.push_back(entry_name);
    errno = 0;
  }
  Result<void> listed = errno == 0 ? Result<void>{} : LastSystemError();
  ::closedir(listing);
  if (!listed) return listed.error();
  return names;
}

}  // namespace quilbex::files
