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

// Answers for something already found at the path: success for a directory, otherwise a refusal.
// The test for a link works only because LookAt fills info without following links; followed, a
// link to a directory would pass as a directory.
Result<void> StandingThere(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return Result<void>{};
  const char* what = S_ISLNK(info.st_mode) ? "a link" : "not a directory";
  return quilbex::Failure(
      "is " + std::string(what) + "; it was left as it is. Move it away, or make it a directory",
      Fault::kNotAFile);
}

// The directory that holds a path, open, and what stands at its last name.
struct Looked {
  OpenedDirectory holder;
  bool exists = false;
  struct stat info {};
};

// Opens the holding directory first and examines the last name relative to that descriptor, so
// later calls act in the same directory even if the path is renamed meanwhile. A missing last name
// is a success with exists false; a missing holding directory is an error.
Result<Looked> LookAt(const std::string& path) {
  Result<OpenedDirectory> opened = OpenHoldingDirectory(path);
  if (!opened) return opened.error();
  Looked looked;
  looked.holder = std::move(*opened);
  const OpenedDirectory& holder = looked.holder;
  if (::fstatat(holder.fd.get(), holder.name.c_str(), &looked.info, AT_SYMLINK_NOFOLLOW) == 0) {
    looked.exists = true;
  } else if (errno != ENOENT) {
    return LastSystemError();
  }
  return looked;
}

}  // namespace

namespace {

// Only `checking`, nothing is made: the answer says whether it would be.
Result<void> MakeDirectoryIfMissing(const std::string& path, bool checking) {
  Result<Looked> found = LookAt(path);
  if (found && !found->exists) {
    const OpenedDirectory& holder = found->holder;
    // Creating an entry needs both write and search rights on the holding directory. AT_EACCESS
    // tests the effective user, as mkdirat would, where the default tests the real one.
    if (checking ? ::faccessat(holder.fd.get(), ".", W_OK | X_OK, AT_EACCESS) == 0
                 : ::mkdirat(holder.fd.get(), holder.name.c_str(), 0777) == 0) {
      return Result<void>{};
    }
    // Another run may have made it a moment ago.
    if (errno != EEXIST) {
      return CannotCreateIn(holder.fd.get(), holder.reached.empty() ? "." : holder.reached, errno);
    }
    // Looks again because whatever won the race may be a file or a link, which StandingThere must
    // still refuse. If it has vanished again, the call fails with kMissing and does not retry.
    found = LookAt(path);
    if (found && !found->exists) return quilbex::Failure(std::strerror(ENOENT), Fault::kMissing);
  }
  if (!found) return found.error();
  return StandingThere(found->info);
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
  Result<Looked> found = LookAt(path);
  if (!found) {
    if (FailedWith(found, Fault::kMissing)) {
      return quilbex::Failure(std::strerror(ENOENT), Fault::kMissing);
    }
    return found.error();
  }
  if (!found->exists) return quilbex::Failure(std::strerror(ENOENT), Fault::kMissing);
  if (Result<void> there = StandingThere(found->info); !there) return there.error();
  const OpenedDirectory& holder = found->holder;
  // The entry can change after LookAt, so the open itself insists again on a directory that is not
  // a link.
  const int fd = ::openat(holder.fd.get(), holder.name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastSystemError();
  DIR* listing = ::fdopendir(fd);
  // fdopendir takes over the descriptor only when it succeeds. On failure it is closed here, after
  // the reason is saved, since close may change errno.
  if (listing == nullptr) {
    Result<void> failed = LastSystemError();
    ::close(fd);
    return failed.error();
  }
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // cleared before each call because building the strings may set it.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") names.push_back(entry_name);
    errno = 0;
  }
  // The outcome is read before closedir, which may overwrite errno and which also closes fd.
  Result<void> listed = errno == 0 ? Result<void>{} : LastSystemError();
  ::closedir(listing);
  if (!listed) return listed.error();
  return names;
}

}  // namespace quilbex::files
