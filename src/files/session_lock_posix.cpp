// One configuration session per directory: the POSIX side of session_lock.h.
//
// The lock is a Unix socket bound to a name in Linux's abstract namespace, made of the
// directory's device and inode: a name no file stands for, whatever path spelling
// reaches the directory, and the kernel drops it with the last descriptor.
#include "files/session_lock.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace quilbex::console {

namespace {

#if defined(__linux__)
// "held by process 1234 of user 1000", as the kernel tells it of the socket's owner, so
// the sysop can find the other session (or whoever took the name).
std::string DescribeHolder(const sockaddr* address, socklen_t length) {
  std::string holder = "held by another process";
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return holder;
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::connect(fd, address, length) == 0 &&
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.pid > 0) {
    holder = "held by process " + std::to_string(credentials.pid) + " of user " +
             std::to_string(credentials.uid);
  }
  ::close(fd);
  return holder;
}
#endif

}  // namespace

SessionLock::~SessionLock() { Release(); }

FileResult SessionLock::Acquire(const std::string& directory) {
  Release();
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return FileResult::FromErrno();
  if (!S_ISDIR(info.st_mode)) return FileResult::Failure(std::strerror(ENOTDIR));
#if defined(__linux__)
  const std::string name = "quilbex-configuration-session:" + std::to_string(info.st_dev) +
                           ":" + std::to_string(info.st_ino);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return FileResult::FromErrno();
  const auto* name_address = reinterpret_cast<const sockaddr*>(&address);
  if (::bind(fd, name_address, length) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE) {
      return FileResult::Failure(DescribeHolder(name_address, length), FileFault::kLockHeld);
    }
    return FileResult::Failure(std::strerror(error));
  }
  // Listening only lets a second session ask who holds the name; nobody is accepted.
  ::listen(fd, 1);
  fd_ = fd;
#else
  // Without the abstract namespace there is no lock that leaves nothing behind; the
  // session then goes on unguarded rather than litter the board's directory.
#endif
  return FileResult::Success();
}

void SessionLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace quilbex::console
