// File operations on POSIX paths: the POSIX side of files.h.
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ctime>
#include <random>
#include <thread>

#include "files/files_shared.h"
#include "files/lock_file_posix.h"
#include "files/native_file_posix.h"
#include "files/path_walk_posix.h"
#include "process/host_users_posix.h"
#include "process/interruption.h"
#include "process/rights.h"

namespace quilbex::files {

namespace {

// Writes `pieces` one after the other with as few calls as the host allows; a short write
// goes on where it stopped.
Result<void> WriteAll(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> left;
  left.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  std::size_t first = 0;
  while (first < left.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t written = ::writev(fd, left.data() + first, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastSystemError();
    }
    auto done = static_cast<std::size_t>(written);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    if (done > 0) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  return Result<void>{};
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr std::size_t kComparePieceBytes = 1 << 20;

// Whether `held` (`count` bytes) goes on `pieces` from byte `within` of piece `piece`;
// both move past it.
bool ContinuesPieces(std::span<const std::string_view> pieces, std::size_t& piece,
                     std::size_t& within, const char* held, std::size_t count) {
  while (count > 0) {
    if (piece == pieces.size()) return false;
    const std::string_view rest = pieces[piece].substr(within);
    const std::size_t take = std::min(rest.size(), count);
    if (take > 0 && std::memcmp(rest.data(), held, take) != 0) return false;
    held += take;
    count -= take;
    within += take;
    if (within == pieces[piece].size()) {
      ++piece;
      within = 0;
    }
  }
  return true;
}

// Whether the regular file `info` at `path` holds exactly `pieces`, one after the other.
// A file that cannot be read counts as different: it is then replaced.
bool HoldsBytes(int directory_fd, const std::string& name, const struct stat& info,
                std::span<const std::string_view> pieces) {
  const std::size_t size = SizeOfPieces(pieces);
  if (static_cast<std::uint64_t>(info.st_size) != size) return false;
  Result<Descriptor> file = OpenRegularFileAt(directory_fd, name, O_RDONLY);
  if (!file) return false;
  const int fd = file->get();
  struct stat opened {};
  bool same = ::fstat(fd, &opened) == 0 && SameFile(opened, info) && S_ISREG(opened.st_mode);
  // Compared a piece at a time: a large file (a night's snapshot) is never held twice,
  // and the first difference ends the reading.
  // Not cleared first: every byte compared is one the read put there.
  const std::size_t held_size = std::min<std::size_t>(size, kComparePieceBytes);
  const std::unique_ptr<char[]> held(new char[held_size]);
  std::size_t got = 0;
  std::size_t piece = 0;
  std::size_t within = 0;
  while (same && got < size) {
    ssize_t n = ::read(fd, held.get(), std::min(held_size, size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) same = false;
    if (n > 0) {
      same = ContinuesPieces(pieces, piece, within, held.get(), static_cast<std::size_t>(n));
      got += static_cast<std::size_t>(n);
    }
  }
  return same;
}

// Removes the temporary files that earlier runs killed on the spot left in `directory`:
// only regular files of that name, never through a link, and only those whose lock no
// live run holds. A writer that loses a fresh file to this finds it unlinked and takes
// another name.
void SweepLeftovers(int directory_fd_held) {
  int listed = ::openat(directory_fd_held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* listing = ::fdopendir(listed);
  if (listing == nullptr) {
    ::close(listed);
    return;
  }
  const int directory_fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(directory_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    Result<Descriptor> file = OpenRegularFileAt(directory_fd, entry->d_name, O_RDONLY);
    if (!file) continue;
    const int fd = file->get();
    struct stat opened {};
    struct stat again {};
    if (::fstat(fd, &opened) == 0 && SameFile(opened, info) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(directory_fd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(again, info)) {
      ::unlinkat(directory_fd, entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

// The mode a new file gets: what the sysop's umask leaves of rw-r--r--.
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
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
Result<void> DescribeNotAFile(const std::string& path, mode_t mode) {
  std::string target = ReadLinkTarget(path);
  std::string what = target.empty() ? std::string("is ") : "is a link to " + target + ", ";
  return quilbex::Failure(what + DescribeFileKind(mode) + ", not a file", Fault::kNotAFile);
}

// What stands at `path` (`mode`) when it is no file, for a file that is to be replaced.
Result<void> RefuseToReplace(const std::string& path, mode_t mode) {
  Result<void> refused = DescribeNotAFile(path, mode);
  refused.error().reason += "; it was left as it is";
  return refused;
}

}  // namespace

Error LastSystemError() { return quilbex::Failure(std::strerror(errno)); }

void NativeFileCloser::operator()(NativeFile* file) const {
  ::close(file->fd);
  delete file;
}

Result<void> InputFile::Open(const std::string& path) {
  Close();
  Result<WalkedPath> walked = WalkPath(path);
  if (!walked) return walked.error();
  if (!walked->exists) return quilbex::Failure(std::strerror(ENOENT), Fault::kMissing);
  // A device is never opened (the open of some devices acts: a tape rewinds).
  if (!S_ISREG(walked->info.st_mode)) return DescribeNotAFile(path, walked->info.st_mode);
  Result<Descriptor> opened = OpenRegularFile(*walked, O_RDONLY);
  if (!opened) {
    if (errno == EACCES) opened.error().reason += " (as " + process::WorkingUser() + ")";
    return opened.error();
  }
  const int fd = opened->release();
  file_.reset(new NativeFile{fd});
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    Result<void> failed = LastSystemError();
    Close();
    return failed;
  }
  position_bytes_ = 0;
  size_at_open_bytes_ = static_cast<std::uint64_t>(info.st_size);
  return Result<void>{};
}

Result<std::uint64_t> InputFile::Size() const {
  struct stat info {};
  if (::fstat(file_->fd, &info) != 0) return LastSystemError();
  return static_cast<std::uint64_t>(info.st_size);
}

namespace {

// Calls read_some(at, wanted, done) until `count` bytes are in, `left_bytes` (what the file
// held at the open from where the read starts) are read, the file ends or a read fails; an
// interrupted read is tried again.
template <typename ReadSome>
Result<void> ReadUntilFull(void* buffer, std::size_t count, std::uint64_t left_bytes,
                           std::size_t& got, ReadSome read_some) {
  got = 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left_bytes));
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = read_some(bytes + got, count - got, got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastSystemError();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return Result<void>{};
}

}  // namespace

Result<std::size_t> InputFile::Read(void* buffer, std::size_t count) {
  std::size_t got = 0;
  Result<void> read = ReadUntilFull(buffer, count, BytesLeftFrom(size_at_open_bytes_, position_bytes_), got,
                                  [this](char* at, std::size_t wanted, std::size_t) {
                                    return ::read(file_->fd, at, wanted);
                                  });
  position_bytes_ += got;
  if (!read) return read.error();
  return got;
}

Result<std::size_t> InputFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const {
  std::size_t got = 0;
  Result<void> read = ReadUntilFull(buffer, count, BytesLeftFrom(size_at_open_bytes_, offset), got,
                       [this, offset](char* at, std::size_t wanted, std::size_t done) {
                         return ::pread(file_->fd, at, wanted, static_cast<off_t>(offset + done));
                       });
  if (!read) return read.error();
  return got;
}

struct FileReplacement::Prepared {
  int group = 0;
  std::string path;       // the file replaced, as reached: its links followed
  int directory_fd = -1;  // the directory that holds it, for every step by name there
  std::string name;       // its name in that directory
  std::string temporary;  // the new bytes (its path); empty when rewritten in place
  std::string temporary_name;
  std::string bytes;      // kept only for a rewrite in place
  std::string old_bytes;  // what a rewrite in place overwrites, to put back
  bool existed = false;
  int fd = -1;
  int slot = -1;  // in the table of temporary files a signal removes
  // How it was put in place, so that it can be taken back.
  // kTorn: a rewrite in place that failed and whose old bytes could not be put back.
  enum class Placed { kNot, kExchanged, kRenamed, kCreated, kRewritten, kTorn };
  Placed placed = Placed::kNot;
};

namespace {

// Closes and removes what was prepared; the old file stays.
void Discard(FileReplacement::Prepared& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) ::unlinkat(file.directory_fd, file.temporary_name.c_str(), 0);
  file.temporary.clear();
  process::ForgetTemporaryFile(file.slot);
  file.slot = -1;
  if (file.directory_fd >= 0) ::close(file.directory_fd);
  file.directory_fd = -1;
}

// Removes a temporary file this run made but cannot use, and its claim on it.
void DropTemporary(FileReplacement::Prepared& file) {
  ::unlinkat(file.directory_fd, file.temporary_name.c_str(), 0);
  ::close(file.fd);
  file.fd = -1;
  process::ForgetTemporaryFile(file.slot);
  file.slot = -1;
}

// A new temporary file beside `file.path`, made with O_EXCL | O_NOFOLLOW (never through
// anything that stands at the name) and locked, so that no later run's sweep takes it.
// Whatever fails after it was made removes it again.
Result<void> CreateTemporary(FileReplacement::Prepared& file, const std::string& directory) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    file.temporary_name = TemporaryNameIn("", static_cast<std::uint64_t>(::getpid()));
    file.temporary = directory + "/" + file.temporary_name;
    {
      process::SignalsHeld held;  // made and remembered together: a signal removes what was made
      file.fd = ::openat(file.directory_fd, file.temporary_name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (file.fd >= 0) file.slot = process::RememberTemporaryFile(file.temporary);
    }
    if (file.fd < 0) {
      const int error = errno;
      if (error == EEXIST) continue;
      file.temporary.clear();
      return CannotCreateIn(file.directory_fd, directory, error);
    }
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        // Another run's sweep holds it and removes it: our claim on it goes.
        ::close(file.fd);
        file.fd = -1;
        process::ForgetTemporaryFile(file.slot);
        file.slot = -1;
        continue;
      }
      DropTemporary(file);
      file.temporary.clear();
      if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) {
        return quilbex::Failure("the file system of " + directory + " does not lock files");
      }
      return quilbex::Failure(std::string("cannot lock a new file there: ") +
                                 std::strerror(error));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
      const int error = errno;
      DropTemporary(file);
      file.temporary.clear();
      return quilbex::Failure(std::string("cannot look at a new file there: ") +
                                 std::strerror(error));
    }
    if (info.st_nlink > 0) return Result<void>{};
    // Another run's sweep removed it before the lock: our claim on it goes.
    ::close(file.fd);
    file.fd = -1;
    process::ForgetTemporaryFile(file.slot);
    file.slot = -1;
  }
  file.temporary.clear();
  return quilbex::Failure(std::strerror(EEXIST));
}

Result<void> WriteAllAt(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return LastSystemError();
    done += static_cast<std::size_t>(written);
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
    return LastSystemError();
  }
  return Result<void>{};
}

// Takes the disk blocks for `size_bytes` without changing the file's size, so that a full
// disk shows now and not half-way through the rewrite. Only Linux can do that; elsewhere
// the rewrite itself meets a full disk and the old bytes are put back.
bool ReserveBlocks(int fd, std::size_t size_bytes) {
#if defined(FALLOC_FL_KEEP_SIZE)
  return size_bytes == 0 ||
         ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size_bytes)) == 0 ||
         errno == EOPNOTSUPP;
#else
  (void)fd;
  (void)size_bytes;
  return true;
#endif
}

// Starts the write-back of every temporary file, so that the syncs after it overlap their
// waits. Only Linux can be told; elsewhere each fsync starts and waits on its own.
void StartWriteBack(const std::vector<FileReplacement::Prepared>& prepared) {
#if defined(SYNC_FILE_RANGE_WRITE)
  for (const FileReplacement::Prepared& file : prepared) {
    if (!file.temporary.empty()) ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
#else
  (void)prepared;
#endif
}

// A directory whose entries a commit changes, held for its sync after the last rename in
// it, and the groups of the files renamed there.
struct RenamedIn {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<std::pair<int, std::string>> groups;  // group and path of each file
};

// The directories of the files that a commit renames into place, each once.
std::vector<RenamedIn> DirectoriesRenamedIn(const std::vector<FileReplacement::Prepared>& prepared) {
  std::vector<RenamedIn> directories;
  for (const FileReplacement::Prepared& file : prepared) {
    if (file.temporary.empty()) continue;  // rewritten in place: no name changes
    struct stat info {};
    if (::fstat(file.directory_fd, &info) != 0) continue;
    auto same = std::find_if(directories.begin(), directories.end(), [&](const RenamedIn& d) {
      return d.device == info.st_dev && d.inode == info.st_ino;
    });
    if (same == directories.end()) {
      // Opened for reading: the directory is held by its name alone, which cannot be
      // synced. One this user may not read (mode -wx) cannot be synced either.
      const int fd = ::openat(file.directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      directories.push_back(RenamedIn{fd, info.st_dev, info.st_ino, {}});
      same = directories.end() - 1;
    }
    same->groups.emplace_back(file.group, file.path);
  }
  return directories;
}

// Syncs each directory once, after its last rename: until then a power cut could bring
// yesterday's file back under its name. A file system that cannot sync a directory
// (EINVAL) keeps its renames as it does.
void SyncRenamedDirectories(std::vector<RenamedIn>& directories,
                            std::vector<FileReplacement::Failure>& failures) {
  for (RenamedIn& directory : directories) {
    if (::fsync(directory.fd) != 0 && errno != EINVAL) {
      const std::string reason = LastSystemError().reason;
      for (const auto& [group, path] : directory.groups) {
        failures.push_back({group, path,
                            "it was put in place, but its directory could not be synced (" +
                                reason + "): a power cut now could bring the old file back"});
      }
    }
    ::close(directory.fd);
  }
}

// The board reads the file as the user it runs as: owner first (where allowed: only root
// may give a file away), then the mode, which a change of owner may clear. A new file
// made for every reader takes the group of its directory.
Result<void> GiveOwnerAndMode(const FileReplacement::Prepared& file, const struct stat& old_info,
                              bool new_files_readable) {
  uid_t owner = static_cast<uid_t>(-1);
  gid_t group_id = static_cast<gid_t>(-1);
  mode_t mode = NewFileMode();
  struct stat directory_info {};
  if (file.existed) {
    owner = old_info.st_uid;
    group_id = old_info.st_gid;
    mode = old_info.st_mode & 07777;
  } else if (new_files_readable && ::fstat(file.directory_fd, &directory_info) == 0) {
    group_id = directory_info.st_gid;
    mode = 0644;
  }
  if ((file.existed || new_files_readable) && ::fchown(file.fd, owner, group_id) != 0 &&
      errno != EPERM) {
    return LastSystemError();
  }
  if (::fchmod(file.fd, mode) != 0) return LastSystemError();
  return Result<void>{};
}

// Opens a file of several hard links for a rewrite in place at the commit, with room for
// the new bytes taken now, so that the rewrite does not run out of disk half-way; its old
// bytes are kept to be put back when the rest of its group fails.
Result<void> OpenForRewrite(FileReplacement::Prepared& file, const struct stat& info,
                            std::span<const std::string_view> pieces) {
  Result<Descriptor> opened_file = OpenRegularFileAt(file.directory_fd, file.name, O_RDWR);
  if (!opened_file) return opened_file.error();
  file.fd = opened_file->release();
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0) return LastSystemError();
  if (!SameFile(opened, info)) return RefuseToReplace(file.path, opened.st_mode);
  file.old_bytes.assign(static_cast<std::size_t>(opened.st_size), '\0');
  std::size_t got = 0;
  while (got < file.old_bytes.size()) {
    ssize_t n = ::pread(file.fd, file.old_bytes.data() + got, file.old_bytes.size() - got,
                        static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastSystemError();
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.old_bytes.resize(got);
  file.bytes = JoinPieces(pieces);
  if (!ReserveBlocks(file.fd, file.bytes.size())) return LastSystemError();
  return Result<void>{};
}

// renameat2's flags come with Linux's headers. Another POSIX host has no exchange:
// RenameWithFlags fails there as an old kernel does (EINVAL), and Place renames over.
#if defined(RENAME_EXCHANGE) && defined(RENAME_NOREPLACE)
constexpr unsigned kRenameExchange = RENAME_EXCHANGE;
constexpr unsigned kRenameNoReplace = RENAME_NOREPLACE;
#elif defined(__linux__)
#error "this Linux host's headers lack renameat2's RENAME_EXCHANGE and RENAME_NOREPLACE"
#else
constexpr unsigned kRenameExchange = 1u << 1;
constexpr unsigned kRenameNoReplace = 1u << 0;
#endif

// renameat2 with `flags` in one directory; -1 and errno EINVAL where the host has none.
int RenameWithFlags(int directory_fd, const std::string& from, const std::string& to,
                    unsigned flags) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
  return ::renameat2(directory_fd, from.c_str(), directory_fd, to.c_str(), flags);
#elif defined(SYS_renameat2)
  return static_cast<int>(
      ::syscall(SYS_renameat2, directory_fd, from.c_str(), directory_fd, to.c_str(), flags));
#else
  static_cast<void>(directory_fd), static_cast<void>(from), static_cast<void>(to),
      static_cast<void>(flags);
  errno = EINVAL;
  return -1;
#endif
}

// Whether a renameat2 failure says the file system does not have that kind of rename.
bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Puts one prepared file in place. An old file is exchanged with the new one, so that it
// can be put back until the whole group is in; where the file system cannot exchange, it
// is renamed over as before.
Result<void> Place(FileReplacement::Prepared& file) {
  using Placed = FileReplacement::Prepared::Placed;
  if (file.temporary.empty()) {
    Result<void> rewritten = WriteAllAt(file.fd, file.bytes);
    if (rewritten) {
      file.placed = Placed::kRewritten;
      return rewritten;
    }
    // A rewrite that failed half-way gets its old bytes back, or the failure says it did not.
    if (Result<void> restored = WriteAllAt(file.fd, file.old_bytes); !restored) {
      file.placed = Placed::kTorn;
      rewritten.error().reason +=
          "; its old bytes could not be put back either (" + restored.error().reason + ")";
    }
    return rewritten;
  }
  const char* from = file.temporary_name.c_str();
  if (file.existed) {
    if (RenameWithFlags(file.directory_fd, file.temporary_name, file.name, kRenameExchange) == 0) {
      file.placed = Placed::kExchanged;
      return Result<void>{};
    }
    if (!Unsupported(errno) && errno != ENOENT) return LastSystemError();
  } else {
    if (RenameWithFlags(file.directory_fd, file.temporary_name, file.name, kRenameNoReplace) == 0) {
      file.placed = Placed::kCreated;
      return Result<void>{};
    }
    if (!Unsupported(errno) && errno != EEXIST) return LastSystemError();
  }
  if (::renameat(file.directory_fd, from, file.directory_fd, file.name.c_str()) != 0) {
    return LastSystemError();
  }
  file.placed = Placed::kRenamed;
  return Result<void>{};
}

// Takes back what Place did; false where that cannot be done.
bool TakeBack(FileReplacement::Prepared& file) {
  using Placed = FileReplacement::Prepared::Placed;
  switch (file.placed) {
    case Placed::kNot: return true;
    case Placed::kExchanged:
      if (RenameWithFlags(file.directory_fd, file.temporary_name, file.name, kRenameExchange) != 0)
        return false;
      break;
    case Placed::kCreated: {
      // Only the file this run put there is removed.
      struct stat ours {};
      struct stat there {};
      if (::fstat(file.fd, &ours) != 0 ||
          ::fstatat(file.directory_fd, file.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
          !SameFile(ours, there) || ::unlinkat(file.directory_fd, file.name.c_str(), 0) != 0) {
        return false;
      }
      file.temporary.clear();
      break;
    }
    case Placed::kRewritten:
      if (!WriteAllAt(file.fd, file.old_bytes)) return false;
      break;
    case Placed::kRenamed:
    case Placed::kTorn: return false;
  }
  file.placed = Placed::kNot;
  return true;
}

// A file that stays in place: the old file it was exchanged with goes (one that cannot go
// is said), and the report of an interruption names it.
void Keep(FileReplacement::Prepared& file) {
  using Placed = FileReplacement::Prepared::Placed;
  if (file.placed == Placed::kCreated || file.placed == Placed::kRenamed) file.temporary.clear();
  process::NoteReplacedFile(file.path);
  // After an exchange the temporary name holds the old file.
  if (file.placed == Placed::kExchanged && !file.temporary.empty()) {
    if (::unlinkat(file.directory_fd, file.temporary_name.c_str(), 0) != 0 && errno != ENOENT) {
      NoteLeftBehind({file.path, file.temporary, std::strerror(errno)});
    }
    file.temporary.clear();
  }
  Discard(file);
}

// Puts a group in place whole: when one of its files fails, those already in place get
// their old files back, and the failure says which files stayed as they were.
std::vector<FileReplacement::Failure> PutGroupInPlace(
    std::vector<FileReplacement::Prepared*>& files) {
  std::size_t placed = 0;
  Result<void> failed;
  for (; placed < files.size(); ++placed) {
    failed = Place(*files[placed]);
    if (!failed) break;
  }
  if (placed == files.size()) {
    for (FileReplacement::Prepared* file : files) Keep(*file);
    return {};
  }
  std::vector<std::string> kept_old;
  std::vector<std::string> replaced;
  for (std::size_t i = placed; i-- > 0;) {
    if (!TakeBack(*files[i])) replaced.insert(replaced.begin(), files[i]->path);
  }
  for (FileReplacement::Prepared* file : files) {
    using Placed = FileReplacement::Prepared::Placed;
    if (file->placed == Placed::kNot || file->placed == Placed::kTorn) {
      if (file->placed == Placed::kNot) kept_old.push_back(file->path);
      Discard(*file);
    } else {
      Keep(*file);
    }
  }
  FileReplacement::Failure failure{files[placed]->group, files[placed]->path, failed.error().reason};
  const std::string left_as_they_were = LeftAsTheyWere(kept_old);
  if (files.size() > 1 && replaced.empty() && !kept_old.empty()) {
    failure.reason += "; " + left_as_they_were;
  } else if (!replaced.empty()) {
    failure.reason += "; " + JoinNames(replaced) + (replaced.size() > 1 ? " were" : " was") +
                      " already replaced (this file system cannot put the old one back)" +
                      (kept_old.empty() ? "" : ", " + left_as_they_were);
  }
  return {failure};
}

}  // namespace

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() {
  for (Prepared& file : prepared_) Discard(file);
}

namespace {

// Walks `path` for a preparation in `group`: `file` names it, in its directory held open;
// `old_info` is what stands there (when `file.existed`). An earlier preparation of the same
// file is dropped, and the first visit of a directory sweeps the leftovers of killed runs.
Result<void> BeginPreparation(std::vector<FileReplacement::Prepared>& prepared,
                              std::vector<std::string>& swept_directories, int group,
                              const std::string& path, FileReplacement::Prepared& file,
                              struct stat& old_info, std::string& directory) {
  Result<WalkedPath> found = WalkPath(path);
  if (!found) {
    found.error().reason += "; it was left as it is";
    return found.error();
  }
  WalkedPath& walked = *found;
  file.group = group;
  file.path = walked.Path();
  file.name = walked.name;
  directory = walked.directory.empty() ? "." : walked.directory;
  auto same = [](const std::string& a, const std::string& b) { return a == b; };
  DropEarlierPreparation(prepared, file.path, Discard, same);
  file.directory_fd = walked.directory_fd.release();
  if (FirstVisit(swept_directories, directory, same)) SweepLeftovers(file.directory_fd);
  old_info = walked.info;
  file.existed = walked.exists;
  return Result<void>{};
}

}  // namespace

Result<void> FileReplacement::Prepare(int group, const std::string& path, std::string_view bytes) {
  return Prepare(group, path, std::span<const std::string_view>(&bytes, 1));
}

Result<void> FileReplacement::Prepare(int group, const std::string& path,
                                      std::span<const std::string_view> pieces) {
  Prepared file;
  struct stat old_info {};
  std::string directory;
  if (Result<void> begun = BeginPreparation(prepared_, swept_directories_, group, path, file,
                                            old_info, directory);
      !begun) {
    return begun;
  }
  Result<void> result;
  if (file.existed && !S_ISREG(old_info.st_mode)) {
    result = RefuseToReplace(path, old_info.st_mode);
  } else if (file.existed && HoldsBytes(file.directory_fd, file.name, old_info, pieces)) {
    // Left as it is: its date tells the board's callers whether something is new.
    Discard(file);
    return Result<void>{};
  } else if (file.existed && old_info.st_nlink > 1) {
    result = OpenForRewrite(file, old_info, pieces);
  } else {
    result = CreateTemporary(file, directory);
    if (result) result = WriteAll(file.fd, pieces);
    if (result) result = GiveOwnerAndMode(file, old_info, new_files_readable_);
  }
  if (!result) {
    Discard(file);
    return result;
  }
  prepared_.push_back(std::move(file));
  return Result<void>{};
}

Result<FilePieces> FileReplacement::PrepareInPieces(int group, const std::string& path,
                                                    std::uint64_t size_bytes) {
  Prepared file;
  struct stat old_info {};
  std::string directory;
  if (Result<void> begun = BeginPreparation(prepared_, swept_directories_, group, path, file,
                                            old_info, directory);
      !begun) {
    return begun.error();
  }
  Result<void> result;
  FilePieces pieces;
  if (file.existed && !S_ISREG(old_info.st_mode)) {
    result = RefuseToReplace(path, old_info.st_mode);
  } else if (file.existed && old_info.st_nlink > 1) {
    Discard(file);  // rewritten in place at the commit, from the whole bytes
    return pieces;
  } else {
    result = CreateTemporary(file, directory);
    // The blocks are taken now: a full disk shows before any piece is written.
    if (result && !ReserveBlocks(file.fd, size_bytes)) result = LastSystemError();
    if (result) result = GiveOwnerAndMode(file, old_info, new_files_readable_);
    const int own_fd = result ? ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (result && own_fd < 0) result = LastSystemError();
    if (result) pieces.file_.reset(new NativeFile{own_fd});
  }
  if (!result) {
    Discard(file);
    return result.error();
  }
  prepared_.push_back(std::move(file));
  return pieces;
}

Result<void> FilePieces::Write(std::uint64_t offset, std::string_view bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::pwrite(file_->fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return LastSystemError();
    done += static_cast<std::size_t>(written);
  }
  return Result<void>{};
}

Result<void> FilePieces::Sync() const {
  if (::fsync(file_->fd) != 0) return LastSystemError();
  return Result<void>{};
}

void FileReplacement::Abandon(int group) { DropGroup(prepared_, group, Discard); }

std::vector<FileReplacement::Failure> FileReplacement::Commit() {
  // No bulletin is renamed before its bytes are on the disk, or a crash could leave it
  // empty. Write-back of every file is started first, and only then is each file synced:
  // each sync waits for write-back already under way (the waits overlap), the first
  // commits what all of them changed, and the others find it done. The whole costs about
  // one wait.
  StartWriteBack(prepared_);
  std::vector<Result<void>> durable(prepared_.size());
  for (std::size_t i = 0; i < prepared_.size(); ++i) {
    if (!prepared_[i].temporary.empty() && ::fsync(prepared_[i].fd) != 0) {
      durable[i] = LastSystemError();
    }
  }
  std::vector<RenamedIn> directories = DirectoriesRenamedIn(prepared_);
  std::vector<Failure> failures = PutEachGroupInPlace(prepared_, durable, Discard, PutGroupInPlace);
  SyncRenamedDirectories(directories, failures);
  return failures;
}

Result<void> EraseFile(const std::string& path) {
  Result<OpenedDirectory> holder = OpenHoldingDirectory(path);
  if (!holder) return holder.error();
  if (::unlinkat(holder->fd.get(), holder->name.c_str(), 0) != 0) return LastSystemError();
  return Result<void>{};
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Result<void> CheckDirectory(const std::string& path) {
  Result<WalkedPath> walked = WalkPath(path);
  if (!walked) {
    if (FailedWith(walked, Fault::kMissing))
      return quilbex::Failure("does not exist", Fault::kMissing);
    return walked.error();
  }
  if (!walked->exists) return quilbex::Failure("does not exist", Fault::kMissing);
  const struct stat& info = walked->info;
  if (S_ISDIR(info.st_mode)) return Result<void>{};
  const char* kind = S_ISREG(info.st_mode) ? "a file" : DescribeFileKind(info.st_mode);
  return quilbex::Failure(std::string("is ") + kind + ", not a directory", Fault::kNotAFile);
}

Result<std::string> FileDateText(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return quilbex::Failure("does not exist", Fault::kMissing);
    return LastSystemError();
  }
  struct tm local {};
  if (::localtime_r(&info.st_mtime, &local) == nullptr) return LastSystemError();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text);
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

Result<void> DirectoryLock::Acquire(const std::string& directory,
                                    std::chrono::milliseconds wait_bound) {
  Release();
  Result<NativeFileHandle> opened = OpenLockFile(directory);
  if (!opened) return opened.error();
  lock_ = std::move(*opened);
  Result<void> taken = TakeLock(*lock_, directory, LockRole::kRun, wait_bound);
  if (!taken) Release();
  return taken;
}

void DirectoryLock::Release() { lock_.reset(); }

namespace {

bool MayAccess(const std::string& path, int rights) {
  return ::faccessat(AT_FDCWD, path.c_str(), rights, AT_EACCESS) == 0;
}

// Whether this user may make a file in the directory open at `directory_fd`.
Result<void> CreatableIn(int directory_fd, const std::string& directory) {
  if (::faccessat(directory_fd, ".", W_OK | X_OK, AT_EACCESS) == 0) return Result<void>{};
  return CannotCreateIn(directory_fd, directory, errno);
}

}  // namespace

// Walks the path as Prepare does, so the answer follows the same link and kind rules.
Result<ReplacementCheck> CheckReplacement(const std::string& path) {
  ReplacementCheck found;
  Result<WalkedPath> reached = WalkPath(path);
  if (!reached) return reached.error();
  const WalkedPath& walked = *reached;
  found.target = walked.Path();
  found.exists = walked.exists;
  const std::string directory = walked.directory.empty() ? "." : walked.directory;
  const struct stat& info = walked.info;
  if (found.exists) {
    if (!S_ISREG(info.st_mode)) return RefuseToReplace(path, info.st_mode).error();
    found.owner = process::DescribeOwnership(info.st_uid, info.st_gid);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    found.mode = mode;
    found.hard_links = info.st_nlink;
  }
  // A file of several links is rewritten in place; any other is made beside it and
  // exchanged with it, which needs the directory.
  if (found.exists && info.st_nlink > 1) {
    if (!MayAccess(found.target, W_OK)) {
      return quilbex::Failure("it has " + std::to_string(info.st_nlink) +
                                 " hard links, so it is rewritten in place, and this user "
                                 "may not write it");
    }
    return found;
  }
  if (Result<void> creatable = CreatableIn(walked.directory_fd.get(), directory); !creatable) {
    return creatable.error();
  }
  struct stat directory_info {};
  const uid_t me = ::geteuid();
  if (found.exists && ::fstat(walked.directory_fd.get(), &directory_info) == 0 &&
      (directory_info.st_mode & S_ISVTX) != 0 && me != 0 && info.st_uid != me &&
      directory_info.st_uid != me) {
    return quilbex::Failure(directory + " is sticky (mode +t) and the file belongs to " +
                            process::DescribeUser(info.st_uid) + ": only its owner may replace it");
  }
  return found;
}

std::string RunningUserName() {
  const uid_t me = ::geteuid();
  return process::DescribeUser(me) + " (uid " + std::to_string(me) + ")";
}

Result<void> CheckCreateIn(const std::string& directory) {
  Result<OpenedDirectory> opened = OpenDirectory(directory);
  if (!opened) return opened.error();
  return CreatableIn(opened->fd.get(), opened->reached);
}

Result<void> CheckDirectoryLock(const std::string& directory) {
  Result<NativeFileHandle> opened = OpenLockFile(directory, true);
  if (!opened) return opened.error();
  return Result<void>{};
}

}  // namespace quilbex::files
