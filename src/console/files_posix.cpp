// File operations on POSIX paths: the POSIX side of files.h.
#include "console/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

namespace quilbex::console {

namespace {

FileResult WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return FileResult::FromErrno();
    }
    done += static_cast<std::size_t>(written);
  }
  return FileResult::Success();
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name that no DOS program writes, so it never meets a real file of the board.
std::string TemporaryNameBeside(const std::string& path) {
  static std::mt19937_64 generator{std::random_device{}() ^
                                   static_cast<std::uint64_t>(::getpid())};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix.push_back(kDigits[generator() % 36]);
  std::string directory = DirectoryOf(path);
  std::string prefix = (directory == "." && path.find('/') == std::string::npos)
                           ? std::string{}
                           : path.substr(0, path.rfind('/') + 1);
  return prefix + ".quilbex-" + suffix + ".tmp";
}

// What stands at a name instead of a file, in a sysop's words.
const char* DescribeKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a directory";
  return "a special file";
}

// The target a symbolic link names, or "" when `path` is no link.
std::string ReadLinkTarget(const std::string& path) {
  struct stat link_info {};
  if (::lstat(path.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) return "";
  char target[PATH_MAX];
  ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length <= 0) return "?";
  return std::string(target, static_cast<std::size_t>(length));
}

// "is a FIFO, not a file", or "is a link to /dev/zero, a character device, not a file".
FileResult DescribeNotAFile(const std::string& path, mode_t mode) {
  std::string target = ReadLinkTarget(path);
  std::string what = target.empty() ? std::string("is ") : "is a link to " + target + ", ";
  return FileResult::Failure(what + DescribeKind(mode) + ", not a file", FileFault::kNotAFile);
}

// Why `path` could not be opened for reading, after an open that failed with `error`.
FileResult DescribeOpenFailure(const std::string& path, int error) {
  std::string target = ReadLinkTarget(path);
  if (!target.empty() && error == ELOOP) {
    return FileResult::Failure("is a link to " + target + " that loops back on itself",
                               FileFault::kBrokenLink);
  }
  if (!target.empty() && error == ENOENT) {
    return FileResult::Failure("is a link to " + target + ", which does not exist",
                               FileFault::kBrokenLink);
  }
  // A socket cannot be opened at all (ENXIO): say what it is, not what open() said.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return DescribeNotAFile(path, info.st_mode);
  }
  return FileResult::Failure(std::strerror(error),
                             error == ENOENT ? FileFault::kMissing : FileFault::kOther);
}

}  // namespace

FileResult FileResult::FromErrno() { return Failure(std::strerror(errno)); }

FileResult InputFile::Open(const std::string& path) {
  Close();
  // A device is never opened (the open of some devices acts: a tape rewinds), so the kind
  // is looked at first; the fstat below catches a name swapped in between.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return DescribeNotAFile(path, info.st_mode);
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return DescribeOpenFailure(path, errno);
  if (::fstat(fd_, &info) != 0) {
    FileResult failed = FileResult::FromErrno();
    Close();
    return failed;
  }
  if (!S_ISREG(info.st_mode)) {
    Close();
    return DescribeNotAFile(path, info.st_mode);
  }
  // A regular file never blocks; the flag only served the open.
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  position_bytes_ = 0;
  size_at_open_bytes_ = static_cast<std::uint64_t>(info.st_size);
  return FileResult::Success();
}

FileResult InputFile::Size(std::uint64_t& size_bytes) const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return FileResult::FromErrno();
  size_bytes = static_cast<std::uint64_t>(info.st_size);
  return FileResult::Success();
}

FileResult InputFile::Seek(std::uint64_t offset_bytes) {
  if (::lseek(fd_, static_cast<off_t>(offset_bytes), SEEK_SET) < 0) {
    return FileResult::FromErrno();
  }
  position_bytes_ = offset_bytes;
  return FileResult::Success();
}

FileResult InputFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  std::uint64_t left_bytes =
      size_at_open_bytes_ > position_bytes_ ? size_at_open_bytes_ - position_bytes_ : 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left_bytes));
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = ::read(fd_, bytes + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileResult::FromErrno();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  position_bytes_ += got;
  return FileResult::Success();
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileResult WriteFileAtomically(const std::string& link_or_path, std::string_view bytes) {
  // A bulletin the sysop linked elsewhere is replaced where the link points, and the link
  // stays a link.
  std::string path = link_or_path;
  struct stat link_info {};
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    if (char* target = ::realpath(path.c_str(), nullptr)) {
      path = target;
      std::free(target);
    }
  }
  // Keep the mode of the file being replaced, so the board can still read it.
  mode_t mode = 0644;
  struct stat old_info {};
  if (::stat(path.c_str(), &old_info) == 0) {
    if (S_ISDIR(old_info.st_mode)) return FileResult::Failure(std::strerror(EISDIR));
    mode = old_info.st_mode & 07777;
  }
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryNameBeside(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return FileResult::FromErrno();
  }
  if (fd < 0) return FileResult::FromErrno();
  FileResult result = WriteAll(fd, bytes);
  if (result && ::fsync(fd) != 0) result = FileResult::FromErrno();
  if (::close(fd) != 0 && result) result = FileResult::FromErrno();
  if (result && ::rename(temporary.c_str(), path.c_str()) != 0) {
    result = FileResult::FromErrno();
  }
  if (!result) ::unlink(temporary.c_str());
  return result;
}

FileResult WriteFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FileResult::FromErrno();
  FileResult result = WriteAll(fd, bytes);
  if (::close(fd) != 0 && result) result = FileResult::FromErrno();
  return result;
}

FileResult EraseFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return FileResult::FromErrno();
  return FileResult::Success();
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string AbsolutePath(const std::string& path) {
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string absolute = resolved;
    std::free(resolved);
    return absolute;
  }
  if (!path.empty() && path.front() == '/') return path;
  char current[PATH_MAX];
  if (::getcwd(current, sizeof current) == nullptr) return path;
  return std::string(current) + "/" + path;
}

FileResult DirectoryLock::Acquire(const std::string& directory,
                                  std::chrono::milliseconds wait_bound) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kPollInterval{50};
  Release();
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return FileResult::FromErrno();
  const Clock::time_point deadline = Clock::now() + wait_bound;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      FileResult failed = FileResult::FromErrno();
      Release();
      return failed;
    }
    Clock::time_point now = Clock::now();
    if (now >= deadline) {
      Release();
      return FileResult::Failure("held by another process for the whole wait",
                                 FileFault::kLockTimedOut);
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - now));
  }
  return FileResult::Success();
}

void DirectoryLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace quilbex::console
