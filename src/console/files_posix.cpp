// File operations on POSIX paths: the POSIX side of files.h.
#include "console/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace quilbex::console {

namespace {

// A write may take fewer bytes than asked, so the loop goes on from `done`: if 4096 of 10000 bytes
// go in, the next call offers the remaining 5904. Empty `bytes` succeed without a system call.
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

// "lists/new.txt" gives "lists", "/new.txt" gives "/", and a bare "new.txt" gives ".".
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name that no DOS program writes, so it never meets a real file of the board.
std::string TemporaryNameBeside(const std::string& path) {
  // Seeded once, on the first call; mixing in the process id helps keep two runs from drawing the
  // same names. A clash is still possible, and the caller's O_EXCL catches it.
  static std::mt19937_64 generator{std::random_device{}() ^
                                   static_cast<std::uint64_t>(::getpid())};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix.push_back(kDigits[generator() % 36]);
  std::string directory = DirectoryOf(path);
  // A bare name keeps an empty prefix, while "lists/new.txt" yields "lists/". Staying in the same
  // directory matters because rename cannot cross file systems.
  std::string prefix = (directory == "." && path.find('/') == std::string::npos)
                           ? std::string{}
                           : path.substr(0, path.rfind('/') + 1);
  return prefix + ".quilbex-" + suffix + ".tmp";
}

}  // namespace

// Must run before another library call can change errno.
FileResult FileResult::FromErrno() { return Failure(std::strerror(errno)); }

InputFile::InputFile(InputFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  // Without this test, a self-move would close the descriptor it is about to keep.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

InputFile::~InputFile() { Close(); }

FileResult InputFile::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return FileResult::FromErrno();
  struct stat info {};
  // A read-only open of a directory succeeds on POSIX, so it is refused here rather than at the
  // first read. No call has set errno, hence EISDIR by name.
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    Close();
    return FileResult::Failure(std::strerror(EISDIR));
  }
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
  return FileResult::Success();
}

namespace {

// Calls read_some(at, wanted, done) until `count` bytes are in, the file ends or a read
// fails; an interrupted read is tried again.
template <typename ReadSome>
FileResult ReadUntilFull(void* buffer, std::size_t count, std::size_t& got, ReadSome read_some) {
  // `got` counts up as bytes arrive, so after a failure it still tells how much of `buffer` was
  // filled.
  got = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = read_some(bytes + got, count - got, got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileResult::FromErrno();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return FileResult::Success();
}

}  // namespace

FileResult InputFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  // The third argument goes unused because read() itself moves the descriptor's position.
  return ReadUntilFull(buffer, count, got, [this](char* at, std::size_t wanted, std::size_t) {
    return ::read(fd_, at, wanted);
  });
}

FileResult InputFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset,
                             std::size_t& got) const {
  return ReadUntilFull(buffer, count, got, [this, offset](char* at, std::size_t wanted, std::size_t done) {
    // pread leaves the position alone, so each retry must add what is already in: offset 1000 with
    // 300 bytes done continues at 1300.
    return ::pread(fd_, at, wanted, static_cast<off_t>(offset + done));
  });
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileResult ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  InputFile file;
  if (FileResult opened = file.Open(path); !opened) return opened;
  char buffer[65536];
  for (;;) {
    std::size_t got = 0;
    if (FileResult read = file.Read(buffer, sizeof buffer, got); !read) return read;
    bytes.append(buffer, got);
    // A short block marks the end. A file of exactly 65536 bytes takes a second pass, which gets 0
    // and stops.
    if (got < sizeof buffer) break;
  }
  return FileResult::Success();
}

FileResult WriteFileAtomically(const std::string& link_or_path, std::string_view bytes) {
  // A bulletin the sysop linked elsewhere is replaced where the link points, and the link
  // stays a link.
  std::string path = link_or_path;
  struct stat link_info {};
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    // With a null buffer realpath allocates the result, which must be freed here.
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
    // Drops the file type bits and keeps the permissions: 0100640 becomes 0640.
    mode = old_info.st_mode & 07777;
  }
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryNameBeside(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a name already taken is worth another draw; other errors would repeat.
    if (fd < 0 && errno != EEXIST) return FileResult::FromErrno();
  }
  if (fd < 0) return FileResult::FromErrno();
  FileResult result = WriteAll(fd, bytes);
  // The bytes must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (result && ::fsync(fd) != 0) result = FileResult::FromErrno();
  // The descriptor is closed even after a failure, but the first error is the one reported.
  if (::close(fd) != 0 && result) result = FileResult::FromErrno();
  if (result && ::rename(temporary.c_str(), path.c_str()) != 0) {
    result = FileResult::FromErrno();
  }
  if (!result) ::unlink(temporary.c_str());
  return result;
}

// Writes in place, so a failure can leave a partial file, unlike WriteFileAtomically. The mode
// 0644 counts only when the file is created.
FileResult WriteFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FileResult::FromErrno();
  FileResult result = WriteAll(fd, bytes);
  if (::close(fd) != 0 && result) result = FileResult::FromErrno();
  return result;
}

// Unlinking a symbolic link removes the link, not its target.
FileResult EraseFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return FileResult::FromErrno();
  return FileResult::Success();
}

// True for directories too; stat follows links, so a dangling link counts as absent.
bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

DirectoryLock::~DirectoryLock() { Release(); }

FileResult DirectoryLock::Acquire(const std::string& directory) {
  // Drops a lock this object already holds; otherwise its descriptor would leak and the lock stay
  // held.
  Release();
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return FileResult::FromErrno();
  // Blocks until the holder lets go; a signal merely restarts the wait.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // The reason is saved first because close() in Release may change errno.
    FileResult failed = FileResult::FromErrno();
    Release();
    return failed;
  }
  return FileResult::Success();
}

void DirectoryLock::Release() {
  // Closing the descriptor also gives up the flock, so no explicit unlock is needed. Resetting
  // `fd_` makes a repeated call harmless.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace quilbex::console
