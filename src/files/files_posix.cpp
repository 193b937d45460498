// File operations on POSIX paths: the POSIX side of files.h.
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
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

#include "files/files_shared.h"
#include "process/interruption.h"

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

// Opens what is already there without following a link, blocking or taking a terminal.
constexpr int kOpenExisting = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the regular file `info` at `path` holds exactly `bytes`. A file that cannot be
// read counts as different: it is then replaced.
bool HoldsBytes(const std::string& path, const struct stat& info, std::string_view bytes) {
  if (static_cast<std::uint64_t>(info.st_size) != bytes.size()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | kOpenExisting);
  if (fd < 0) return false;
  struct stat opened {};
  bool same = ::fstat(fd, &opened) == 0 && SameFile(opened, info) && S_ISREG(opened.st_mode);
  std::string held(bytes.size(), '\0');
  std::size_t got = 0;
  while (same && got < held.size()) {
    ssize_t n = ::read(fd, held.data() + got, held.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) same = false;
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return same && held == bytes;
}

// Removes the temporary files that earlier runs killed on the spot left in `directory`:
// only regular files of that name, never through a link, and only those whose lock no
// live run holds. A writer that loses a fresh file to this finds it unlinked and takes
// another name.
void SweepLeftovers(const std::string& directory) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  const int directory_fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(directory_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    int fd = ::openat(directory_fd, entry->d_name, O_RDONLY | kOpenExisting);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat again {};
    if (::fstat(fd, &opened) == 0 && SameFile(opened, info) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(directory_fd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(again, info)) {
      ::unlinkat(directory_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(listing);
}

// The mode a new file gets: what the sysop's umask leaves of rw-r--r--.
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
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

// What stands at `path` (`mode`) when it is no file, for a file that is to be replaced.
FileResult RefuseToReplace(const std::string& path, mode_t mode) {
  FileResult refused = DescribeNotAFile(path, mode);
  refused.reason += "; it was left as it is";
  return refused;
}

// The file that `path` names, its symbolic links followed: a linked bulletin is replaced
// where the link points, and the link stays a link. A link that leads nowhere or loops is
// refused and stays.
FileResult FollowLinks(const std::string& path, std::string& target) {
  target = path;
  if (ReadLinkTarget(path).empty()) return FileResult::Success();
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
    return FileResult::Success();
  }
  FileResult refused = DescribeOpenFailure(path, errno);
  refused.reason += "; it was left as it is";
  return refused;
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

namespace {

// Calls read_some(at, wanted, done) until `count` bytes are in, `left_bytes` (what the file
// held at the open from where the read starts) are read, the file ends or a read fails; an
// interrupted read is tried again.
template <typename ReadSome>
FileResult ReadUntilFull(void* buffer, std::size_t count, std::uint64_t left_bytes,
                         std::size_t& got, ReadSome read_some) {
  got = 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left_bytes));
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

std::uint64_t BytesLeftFrom(std::uint64_t size_bytes, std::uint64_t offset_bytes) {
  return size_bytes > offset_bytes ? size_bytes - offset_bytes : 0;
}

}  // namespace

FileResult InputFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  FileResult read = ReadUntilFull(buffer, count, BytesLeftFrom(size_at_open_bytes_, position_bytes_), got,
                                  [this](char* at, std::size_t wanted, std::size_t) {
                                    return ::read(fd_, at, wanted);
                                  });
  position_bytes_ += got;
  return read;
}

FileResult InputFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset,
                             std::size_t& got) const {
  return ReadUntilFull(buffer, count, BytesLeftFrom(size_at_open_bytes_, offset), got,
                       [this, offset](char* at, std::size_t wanted, std::size_t done) {
                         return ::pread(fd_, at, wanted, static_cast<off_t>(offset + done));
                       });
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

struct FileReplacement::Prepared {
  int group = 0;
  std::string path;       // the file replaced, its links followed
  std::string temporary;  // the new bytes; empty when the file is rewritten in place
  std::string bytes;      // kept only for a rewrite in place
  int fd = -1;
  int slot = -1;  // in the table of temporary files a signal removes
};

namespace {

// Closes and removes what was prepared; the old file stays.
void Discard(FileReplacement::Prepared& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  ForgetTemporaryFile(file.slot);
  file.slot = -1;
}

// A new temporary file beside `file.path`, made with O_EXCL | O_NOFOLLOW (never through
// anything that stands at the name) and locked, so that no later run's sweep takes it.
// `made` is what it is once made: its owner and group.
FileResult CreateTemporary(FileReplacement::Prepared& file, struct stat& made) {
  const std::string directory = DirectoryOf(file.path);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    file.temporary = TemporaryNameIn(directory + "/", static_cast<std::uint64_t>(::getpid()));
    {
      SignalsHeld held;  // made and remembered together: a signal removes what was made
      file.fd = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0600);
      if (file.fd >= 0) file.slot = RememberTemporaryFile(file.temporary);
    }
    if (file.fd < 0) {
      if (errno == EEXIST) continue;
      FileResult failed = FileResult::FromErrno();
      file.temporary.clear();
      return failed;
    }
    if (::flock(file.fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(file.fd, &made) == 0 &&
        made.st_nlink > 0) {
      return FileResult::Success();
    }
    // Another run's sweep holds it or removed it: it goes, and so does our claim on it.
    ::close(file.fd);
    file.fd = -1;
    ForgetTemporaryFile(file.slot);
    file.slot = -1;
  }
  file.temporary.clear();
  return FileResult::Failure(std::strerror(EEXIST));
}

// Opens a file of several hard links for a rewrite in place at the commit, with room for
// the new bytes taken now, so that the rewrite does not run out of disk half-way.
FileResult OpenForRewrite(FileReplacement::Prepared& file, const struct stat& info,
                          std::string_view bytes) {
  file.fd = ::open(file.path.c_str(), O_WRONLY | kOpenExisting);
  if (file.fd < 0) return FileResult::FromErrno();
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0) return FileResult::FromErrno();
  if (!SameFile(opened, info) || !S_ISREG(opened.st_mode)) {
    return RefuseToReplace(file.path, opened.st_mode);
  }
  if (!bytes.empty() &&
      ::fallocate(file.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      errno != EOPNOTSUPP) {
    return FileResult::FromErrno();
  }
  file.bytes = std::string(bytes);
  return FileResult::Success();
}

FileResult RewriteInPlace(const FileReplacement::Prepared& file) {
  std::size_t done = 0;
  while (done < file.bytes.size()) {
    ssize_t written = ::pwrite(file.fd, file.bytes.data() + done, file.bytes.size() - done,
                               static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return FileResult::FromErrno();
    done += static_cast<std::size_t>(written);
  }
  if (::ftruncate(file.fd, static_cast<off_t>(file.bytes.size())) != 0 || ::fsync(file.fd) != 0) {
    return FileResult::FromErrno();
  }
  return FileResult::Success();
}

// Puts one prepared file in place: renamed over the old one, or rewritten in place.
// Called with signals held, so the file and its note in the report change together.
FileResult PutInPlace(FileReplacement::Prepared& file) {
  FileResult result = file.temporary.empty() ? RewriteInPlace(file) : FileResult::Success();
  if (result && !file.temporary.empty() && ::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
    result = FileResult::FromErrno();
  }
  if (result) {
    file.temporary.clear();
    NoteReplacedFile(file.path);
  }
  Discard(file);
  return result;
}

}  // namespace

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() {
  for (Prepared& file : prepared_) Discard(file);
}

FileResult FileReplacement::Prepare(int group, const std::string& path, std::string_view bytes,
                                    bool& unchanged) {
  unchanged = false;
  Prepared file;
  file.group = group;
  if (FileResult followed = FollowLinks(path, file.path); !followed) return followed;
  auto same = [](const std::string& a, const std::string& b) { return a == b; };
  DropEarlierPreparation(prepared_, file.path, Discard, same);
  const std::string directory = DirectoryOf(file.path);
  if (FirstVisit(swept_directories_, directory, same)) SweepLeftovers(directory);
  struct stat old_info {};
  const bool exists = ::lstat(file.path.c_str(), &old_info) == 0;
  if (!exists && errno != ENOENT) return FileResult::FromErrno();
  if (exists && !S_ISREG(old_info.st_mode)) return RefuseToReplace(path, old_info.st_mode);
  if (exists && HoldsBytes(file.path, old_info, bytes)) {
    unchanged = true;  // its date tells the board's callers whether something is new
    return FileResult::Success();
  }

  FileResult result;
  if (exists && old_info.st_nlink > 1) {
    result = OpenForRewrite(file, old_info, bytes);
  } else {
    struct stat made {};
    result = CreateTemporary(file, made);
    if (result) result = WriteAll(file.fd, bytes);
    // The board reads the file as the user it runs as: owner first (where allowed: only
    // root may give a file away; a file made by its owner already has it), then the mode,
    // which a change of owner may clear.
    const bool other_owner = made.st_uid != old_info.st_uid || made.st_gid != old_info.st_gid;
    if (result && exists && other_owner &&
        ::fchown(file.fd, old_info.st_uid, old_info.st_gid) != 0 && errno != EPERM) {
      result = FileResult::FromErrno();
    }
    const mode_t mode = exists ? (old_info.st_mode & 07777) : NewFileMode();
    if (result && ::fchmod(file.fd, mode) != 0) result = FileResult::FromErrno();
  }
  if (!result) {
    Discard(file);
    return result;
  }
  prepared_.push_back(std::move(file));
  return FileResult::Success();
}

void FileReplacement::Abandon(int group) { DropGroup(prepared_, group, Discard); }

std::vector<FileReplacement::Failure> FileReplacement::Commit() {
  // No bulletin is renamed before its bytes are on the disk, or a crash could leave it
  // empty. Write-back of every file is started first, and only then is each file synced:
  // each sync waits for write-back already under way (the waits overlap), the first
  // commits what all of them changed, and the others find it done. The whole costs about
  // one wait.
  for (const Prepared& file : prepared_) {
    if (!file.temporary.empty()) ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  std::vector<FileResult> durable(prepared_.size());
  for (std::size_t i = 0; i < prepared_.size(); ++i) {
    if (!prepared_[i].temporary.empty() && ::fsync(prepared_[i].fd) != 0) {
      durable[i] = FileResult::FromErrno();
    }
  }
  return PutGroupsInPlace(prepared_, durable, Discard, PutInPlace);
}

FileResult WriteFile(const std::string& path, std::string_view bytes) {
  // Whatever stands at the name (a link, a FIFO, another user's file) goes first, and the
  // file is made anew: nothing is ever written through it.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return RefuseToReplace(path, info.st_mode);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FileResult::FromErrno();
  }
  int fd = -1;
  {
    SignalsHeld held;  // a list file is this run's own: a signal removes it
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) RememberTemporaryFile(path);
  }
  if (fd < 0) return FileResult::FromErrno();
  FileResult result = WriteAll(fd, bytes);
  if (::close(fd) != 0 && result) result = FileResult::FromErrno();
  return result;
}

FileResult EraseFile(const std::string& path) {
  ForgetTemporaryFile(path);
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
