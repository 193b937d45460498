// One configuration session per directory: the POSIX side of session_lock.h.
//
// The lock is the second byte of the directory's lock file (lock_file.h): only who may
// write the board's files can open it, it holds across network namespaces, and the kernel
// drops the lock with the last descriptor. The holder writes its process and user into
// the file, so a refused session can tell the sysop where the other one is.
#include "files/session_lock.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/lock_file_posix.h"

namespace quilbex::files {

namespace {

// "held by process 1234 of user bbs (uid 1000)", as the holder wrote it, with the user's
// name where the system knows it.
std::string DescribeHolder(int fd) {
  char text[64] = {};
  ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  long process = 0;
  long user = 0;
  if (got > 0 && std::sscanf(text, "%ld %ld", &process, &user) == 2 && process > 0) {
    const struct passwd* entry = ::getpwuid(static_cast<uid_t>(user));
    return "held by process " + std::to_string(process) + " of user " +
           (entry != nullptr ? std::string(entry->pw_name) + " " : std::string{}) + "(uid " +
           std::to_string(user) + ")";
  }
  return "held by another process";
}

}  // namespace

// The lock file, open, its second byte locked.
struct SessionLock::Held {
  NativeFileHandle file;
};

void SessionLock::HeldCloser::operator()(Held* held) const {
  if (::ftruncate(held->file->fd, 0) != 0) {
    // Only the message of a later refused session would name a gone process.
  }
  delete held;  // and with it the file
}

SessionLock::~SessionLock() = default;

Result<void> SessionLock::Acquire(const std::string& directory) {
  Release();
  Result<NativeFileHandle> opened = OpenLockFile(directory);
  if (!opened) return opened.error();
  const int fd = (*opened)->fd;
  Result<void> taken =
      TakeLock(**opened, directory, LockRole::kSession, std::chrono::milliseconds{0});
  if (!taken) {
    if (taken.error().fault == Fault::kLockHeld) taken.error().reason = DescribeHolder(fd);
    return taken;
  }
  const std::string holder = std::to_string(::getpid()) + " " + std::to_string(::geteuid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t written = ::pwrite(fd, holder.data(), holder.size(), 0);
    (void)written;  // only for the message of a refused session
  }
  held_.reset(new Held{std::move(*opened)});
  return Result<void>{};
}

}  // namespace quilbex::files
