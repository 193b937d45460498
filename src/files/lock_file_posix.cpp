// The lock file of a board directory: see lock_file_posix.h.
#include "files/lock_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "files/path_walk_posix.h"
#include "process/host_users_posix.h"
#include "process/rights.h"

namespace quilbex::files {

namespace {

#if defined(F_OFD_SETLK)
// Locks of the open file, not of the process: two takers in one process exclude each other.
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

// Opens the lock file in the directory open at `directory_fd`, made with no rights for
// others when it is missing; an existing one must be a regular file of the run's user
// that nobody else may open. Only `checking`, nothing is made and the file is opened for
// reading alone: the same rules say whether a run would take it, and a missing one
// gives no descriptor.
Result<Descriptor> OpenLockFileIn(int directory_fd, const std::string& directory, bool checking) {
  const std::string path = directory + "/" + kLockFileName;
  if (checking) {
    if (::faccessat(directory_fd, kLockFileName, F_OK, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
      if (::faccessat(directory_fd, ".", W_OK | X_OK, AT_EACCESS) == 0) return Descriptor{};
      return CannotCreateIn(directory_fd, directory, errno).error();
    }
    errno = EEXIST;
  } else {
    Descriptor made(::openat(directory_fd, kLockFileName,
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made) return made;
  }
  if (errno != EEXIST) return CannotCreateIn(directory_fd, directory, errno).error();
  Result<Descriptor> opened =
      OpenRegularFileAt(directory_fd, kLockFileName, checking ? O_RDONLY : O_RDWR);
  // A run opens it for writing: a check that may only read it has found a refusal too.
  if (opened && checking &&
      ::faccessat(directory_fd, kLockFileName, R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) !=
          0) {
    const int error = errno;
    opened = quilbex::Failure(std::strerror(error));
    errno = error;
  }
  if (!opened) {
    // Only who may write the board may open it: no advice for anyone else.
    if (errno == EACCES) {
      return quilbex::Failure("its lock file " + path + " cannot be opened as " +
                              process::WorkingUser() + ": " + opened.error().reason +
                              "; only the board's owner can lock the board");
    }
    return quilbex::Failure("its lock file " + path + " cannot be opened: " + opened.error().reason +
                               "; remove it, and the next run makes it anew");
  }
  // The run's user's, or that of the directory's owner, who may write the board anyway.
  struct stat info {};
  struct stat directory_info {};
  if (::fstat(opened->get(), &info) == 0 && ::fstat(directory_fd, &directory_info) == 0 &&
      (info.st_uid == ::geteuid() || info.st_uid == directory_info.st_uid) &&
      (info.st_mode & 077) == 0) {
    return opened;
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return quilbex::Failure(
      "its lock file " + path + " (" + process::DescribeOwnership(info.st_uid, info.st_gid) + " " +
      mode +
      ") may be opened by others, so they could hold it; remove it, and the next run "
      "makes it anew");
}

// One try at `role`'s byte: 0, or the errno of the failure.
int TryLock(int fd, LockRole role) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(role);
  lock.l_len = 1;
  while (::fcntl(fd, kSetLock, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

Result<NativeFileHandle> OpenLockFile(const std::string& directory, bool checking) {
  Result<OpenedDirectory> held = OpenDirectory(directory);
  if (!held) return held.error();
  Result<Descriptor> opened = OpenLockFileIn(held->fd.get(), held->reached, checking);
  if (!opened) return opened.error();
  return NativeFileHandle(*opened ? new NativeFile{opened->release()} : nullptr);
}

Result<void> TakeLock(const NativeFile& file, const std::string& directory, LockRole role,
                      std::chrono::milliseconds wait_bound) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kPollInterval{50};
  const Clock::time_point deadline = Clock::now() + wait_bound;
  for (;;) {
    const int error = TryLock(file.fd, role);
    if (error == 0) return Result<void>{};
    if (error == EAGAIN || error == EACCES) {
      const Clock::time_point now = Clock::now();
      if (now < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - now));
        continue;
      }
      if (wait_bound.count() == 0)
        return quilbex::Failure("held by another process", Fault::kLockHeld);
      return quilbex::Failure("held by another process for the whole wait",
                                 Fault::kLockTimedOut);
    }
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) {
      return quilbex::Failure("the file system of " + AbsolutePath(directory) +
                              " does not lock files");
    }
    return quilbex::Failure(std::strerror(error));
  }
}

}  // namespace quilbex::files
