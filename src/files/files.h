// File operations on the host's paths (already resolved from DOS names, see dos_path.h).
// Every operation reports failure with the OS reason; there is no sticky error state.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quilbex::files {

// The reason of the last failed system call: errno on POSIX, GetLastError() on Windows.
Error LastSystemError();

// An open file as the host holds it (a descriptor on POSIX, a HANDLE on Windows): each
// platform side defines it, and nothing above the files looks inside.
struct NativeFile;
struct NativeFileCloser {
  void operator()(NativeFile* file) const;
};
using NativeFileHandle = std::unique_ptr<NativeFile, NativeFileCloser>;

// A regular file opened for reading: its size and plain reads. Closed when destroyed.
// Reads never go past the size the file had when it was opened, so a file that keeps
// growing cannot make a read run on.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept = default;
  InputFile& operator=(InputFile&& other) noexcept = default;
  ~InputFile() = default;

  // Opens without waiting (a FIFO with no writer does not block) and without taking a
  // terminal; anything but a regular file is refused with kNotAFile and a reason such as
  // "is a FIFO, not a file"; a link that leads nowhere fails with kBrokenLink and names
  // its target; a missing file fails with kMissing.
  Result<void> Open(const std::string& path);
  // Size in bytes at the time of the call.
  Result<std::uint64_t> Size() const;
  // Reads up to `count` bytes at the current position: the bytes read, fewer only at the
  // end (the end as it was at the open, or earlier when the file shrank).
  Result<std::size_t> Read(void* buffer, std::size_t count);
  // Reads up to `count` bytes from `offset` without moving the position, so several
  // threads may read one file at once: the bytes read, fewer only at the end.
  Result<std::size_t> ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const;
  void Close() { file_.reset(); }

 private:
  NativeFileHandle file_;
  std::uint64_t position_bytes_ = 0;
  std::uint64_t size_at_open_bytes_ = 0;
};

// Reads a whole (small) regular file, as long as it was when opened: a bulletin read
// back.
Result<std::string> ReadFileBytes(const std::string& path);

// The temporary file of a file prepared in pieces (FileReplacement::PrepareInPieces),
// each piece written where it belongs. It holds a handle of its own, may be used by
// another thread than the replacement's, and is done before the replacement commits; an
// empty one stands for a file that was not prepared in pieces.
class FilePieces {
 public:
  explicit operator bool() const { return file_ != nullptr; }
  Result<void> Write(std::uint64_t offset, std::string_view bytes) const;
  // Waits until what was written so far is on the disk: the commit's own wait is then
  // only for the rest.
  Result<void> Sync() const;

 private:
  friend class FileReplacement;
  NativeFileHandle file_;
};

// Files replaced together, in groups that change all at once or not at all (a bulletin's
// .ANS and .MSG): where the file system can exchange two names, a group whose second file
// cannot be put in place gets its first one back. Each file is prepared first: its new bytes under a temporary name beside
// it (".quilbex-XXXXXXXX.tmp", created afresh, locked while written, given the old file's
// owner, group and mode). Commit then makes all of them durable with one overlapped wait
// and renames each group into place. A path is followed through symbolic links, and
// whatever it names must be a regular file or nothing: a FIFO, device, socket or
// directory is refused and left as it is. A file with several hard links is rewritten in
// place at the commit, so that every link sees the new bytes. Whatever is not committed
// is removed when the object goes.
class FileReplacement {
 public:
  FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Prepares `path` to hold `bytes`, in `group`. A file that already holds exactly these
  // bytes is left alone, date included.
  Result<void> Prepare(int group, const std::string& path, std::string_view bytes);
  // The same for bytes given as pieces, one after the other (a bulletin's lists): they are
  // compared with the old file and written as they are, never joined first.
  Result<void> Prepare(int group, const std::string& path,
                       std::span<const std::string_view> pieces);
  // Prepares `path`, in `group`, to hold `size_bytes` that are written afterwards through
  // the returned pieces: a large file made while the run goes on (a night's snapshot)
  // reaches the disk meanwhile. Where the pieces cannot go into a new temporary file (a
  // file of several hard links, rewritten in place; Windows, which keeps the bytes for a
  // file a reader holds) nothing is prepared and the pieces are empty: the caller then
  // prepares the whole bytes. The new bytes are not compared with the old file's.
  Result<FilePieces> PrepareInPieces(int group, const std::string& path, std::uint64_t size_bytes);
  // Drops what was prepared for `group`: its old files stay as they are.
  void Abandon(int group);
  // Files made where none stood are for every reader of the board (bulletins shown to
  // every caller): mode 0644 and the group of their directory, whatever the umask.
  void MakeNewFilesReadable() { new_files_readable_ = true; }

  struct Failure {
    int group;
    std::string path;
    std::string reason;
  };
  // Makes every prepared file durable, then puts each group in place. A group whose file
  // could not be made durable keeps its old files; the failures are returned.
  std::vector<Failure> Commit();

  struct Prepared;  // one file prepared; the platform side defines it

 private:
  std::vector<Prepared> prepared_;
  std::vector<std::string> swept_directories_;
  bool new_files_readable_ = false;
};

// What a FileReplacement would meet at `path`, found without creating or changing
// anything: for a nightly run's check, as the user who runs the check.
struct ReplacementCheck {
  bool exists = false;      // a regular file stands there (links followed)
  std::string target;       // where the path leads, links followed
  std::string owner;        // "bbs:bbs" of an existing file, by name where known
  std::string mode;         // "0644" of an existing file ("" where the host has none)
  std::uint64_t hard_links = 1;
};
// Succeeds when the file can be created or replaced; otherwise says why, as Prepare
// would: what stands there instead of a file, a missing directory (kMissing), or the
// rights that are missing.
Result<ReplacementCheck> CheckReplacement(const std::string& path);

// Succeeds when a new file can be made in `directory` (walked as a board path), as a
// replacement needs for all but a file of several hard links; otherwise says why, with
// kCannotCreate when the rights are missing. For a check: nothing is made.
Result<void> CheckCreateIn(const std::string& directory);

// Succeeds when DirectoryLock::Acquire would take the lock of `directory` (a run that
// holds it meanwhile is waited for, so is no refusal); otherwise says why, as Acquire
// would. Creates nothing.
Result<void> CheckDirectoryLock(const std::string& directory);

// The user this process runs as, by name where known ("bbs (uid 1001)").
std::string RunningUserName();

// One file replaced whole, as FileReplacement does it: a failed write leaves the old file
// whole and removes the temporary file.
Result<void> WriteFileAtomically(const std::string& path, std::string_view bytes);

// Removes the entry at `path` (a link itself, not what it leads to), in the directory its
// path was walked to.
Result<void> EraseFile(const std::string& path);
bool FileExists(const std::string& path);

// Fine when `path` names a directory (walked as a board path: only links that may be
// followed are); fails with kMissing ("does not exist"), kNotAFile ("is a FIFO, not a
// directory"), kBrokenLink (a link not followed, named) or with the OS reason.
Result<void> CheckDirectory(const std::string& path);

// When the file at `path` was last changed, in local time: "2026-12-24 20:41".
Result<std::string> FileDateText(const std::string& path);

// `path` made absolute, links in it followed where they lead; `path` itself when that
// cannot be done (for messages: the directory a lock or a session is about).
std::string AbsolutePath(const std::string& path);

// An old file that an exchange left under the temporary name beside its new one, which
// could not be removed afterwards: the new file is in place, the old one takes room (and
// the next run removes it).
struct LeftBehind {
  std::string replaced;  // the file now replaced, as reached
  std::string left_at;   // where its old bytes stay
  std::string reason;    // why they could not be removed
};
// What this process's replacements left behind since the last call, for the run's own
// closing words.
std::vector<LeftBehind> TakeLeftBehind();

// While one lives, each directory a board path leads through is walked once: a later path
// in a directory already reached starts from it, so a run pays one walk per directory and
// finds each of its files in the very directory it checked first. Made for one run (not
// for a session that waits on the sysop); what was reached with other rights is not used.
class WalkedDirectories {
 public:
  WalkedDirectories();
  WalkedDirectories(const WalkedDirectories&) = delete;
  WalkedDirectories& operator=(const WalkedDirectories&) = delete;
  ~WalkedDirectories();
};

// The lock file a run and a session lock in a board directory, on every host.
inline constexpr const char* kLockFileName = ".quilbex.lock";

// An exclusive lock on a directory, held while the object lives; a second taker waits,
// at most `wait_bound`, then fails with kLockTimedOut. On POSIX hosts it is held on the
// directory's lock file (lock_file_posix.h), which only who may write the board can open.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
  Result<void> Acquire(const std::string& directory, std::chrono::milliseconds wait_bound);
  void Release();

 private:
  NativeFileHandle lock_;
  int cleanup_slot_ = -1;  // where the lock file itself is removed by an interruption, if so
};

}  // namespace quilbex::files
