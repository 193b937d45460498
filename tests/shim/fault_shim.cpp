// Loaded into the real binary with LD_PRELOAD: makes chosen calls of one kind fail with a
// chosen error, as a full disk, a failing device or a file system without locks would.
//
// QUILBEX_TEST_FAULT=KIND:FROM[+]:ERROR, e.g. "rename:2:EIO" (the second rename of the run
// fails) or "lock:2+:ENOLCK" (every lock from the second on). KIND is rename (renameat2,
// renameat and rename, counted together), renameat2 (alone), lock (flock and fcntl
// locks), unlinkat, thread (pthread_create, as on a machine out of threads) or dirsync
// (fsync of a directory). Other calls pass through untouched.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Fault {
  char kind[16] = {};
  long from = 0;
  bool onwards = false;
  int error = 0;
};

int ErrorNamed(const char* name) {
  struct Named {
    const char* name;
    int error;
  };
  static const Named kErrors[] = {{"EXDEV", EXDEV},   {"ENOSPC", ENOSPC}, {"EIO", EIO},
                                  {"EACCES", EACCES}, {"EINTR", EINTR},   {"ENOLCK", ENOLCK},
                                  {"EINVAL", EINVAL}, {"EPERM", EPERM},   {"EAGAIN", EAGAIN}};
  for (const Named& named : kErrors) {
    if (std::strcmp(named.name, name) == 0) return named.error;
  }
  return EIO;
}

const Fault& TheFault() {
  static const Fault fault = [] {
    Fault parsed;
    const char* text = std::getenv("QUILBEX_TEST_FAULT");
    char error[16] = {};
    char onwards = 0;
    if (text != nullptr &&
        std::sscanf(text, "%15[^:]:%ld%c", parsed.kind, &parsed.from, &onwards) >= 2) {
      parsed.onwards = onwards == '+';
      const char* last = std::strrchr(text, ':');
      std::snprintf(error, sizeof error, "%s", last != nullptr ? last + 1 : "EIO");
      parsed.error = ErrorNamed(error);
    }
    return parsed;
  }();
  return fault;
}

std::atomic<long> g_renames{0};
std::atomic<long> g_exchanges{0};
std::atomic<long> g_locks{0};
std::atomic<long> g_unlinks{0};
std::atomic<long> g_threads{0};
std::atomic<long> g_directory_syncs{0};

// Whether this call (the `count`th of `kind`) is to fail; errno is then set.
bool Fails(const char* kind, std::atomic<long>& counter) {
  const Fault& fault = TheFault();
  if (std::strcmp(fault.kind, kind) != 0) return false;
  const long count = ++counter;
  if (count == fault.from || (fault.onwards && count > fault.from)) {
    errno = fault.error;
    return true;
  }
  return false;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool IsLockCommand(int command) {
  return command == F_SETLK || command == F_SETLKW
#if defined(F_OFD_SETLK)
         || command == F_OFD_SETLK || command == F_OFD_SETLKW
#endif
      ;
}

}  // namespace

extern "C" {

int renameat2(int from_fd, const char* from, int to_fd, const char* to, unsigned flags) noexcept {
  if (Fails("rename", g_renames) || Fails("renameat2", g_exchanges)) return -1;
  using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);
  return Next<Renameat2>("renameat2")(from_fd, from, to_fd, to, flags);
}

int renameat(int from_fd, const char* from, int to_fd, const char* to) noexcept {
  if (Fails("rename", g_renames)) return -1;
  using Renameat = int (*)(int, const char*, int, const char*);
  return Next<Renameat>("renameat")(from_fd, from, to_fd, to);
}

int rename(const char* from, const char* to) noexcept {
  if (Fails("rename", g_renames)) return -1;
  using Rename = int (*)(const char*, const char*);
  return Next<Rename>("rename")(from, to);
}

int unlinkat(int directory_fd, const char* name, int flags) noexcept {
  if (Fails("unlinkat", g_unlinks)) return -1;
  using Unlinkat = int (*)(int, const char*, int);
  return Next<Unlinkat>("unlinkat")(directory_fd, name, flags);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) noexcept {
  if (Fails("thread", g_threads)) return errno;  // the error is returned, not set
  using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  return Next<PthreadCreate>("pthread_create")(thread, attributes, start, argument);
}

int fsync(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && Fails("dirsync", g_directory_syncs)) {
    return -1;
  }
  using Fsync = int (*)(int);
  return Next<Fsync>("fsync")(fd);
}

int flock(int fd, int operation) noexcept {
  if ((operation & LOCK_UN) == 0 && Fails("lock", g_locks)) return -1;
  using Flock = int (*)(int, int);
  return Next<Flock>("flock")(fd, operation);
}

// fcntl and fcntl64 take one argument of pointer or integer size after the command.
int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (IsLockCommand(command) && Fails("lock", g_locks)) return -1;
  using Fcntl = int (*)(int, int, ...);
  static const Fcntl next =
      Next<Fcntl>("fcntl64") != nullptr ? Next<Fcntl>("fcntl64") : Next<Fcntl>("fcntl");
  return next(fd, command, argument);
}

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return fcntl64(fd, command, argument);
}

}  // extern "C"
