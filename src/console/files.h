// File operations on POSIX paths (already resolved from DOS names, see dos_path.h).
// Every operation reports failure with the OS reason; there is no sticky error state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilbex::console {

struct FileResult {
  bool ok = true;
  std::string reason;  // the OS reason when !ok, e.g. "No such file or directory"

  static FileResult Success() { return {}; }
  static FileResult Failure(std::string why) { return {false, std::move(why)}; }
  // The reason of the last failed system call.
  static FileResult FromErrno();
  explicit operator bool() const { return ok; }
};

// A file opened for reading: sizes, seeks and plain reads. Closed when destroyed.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();

  FileResult Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Size in bytes at the time of the call.
  FileResult Size(std::uint64_t& size_bytes) const;
  FileResult Seek(std::uint64_t offset_bytes);
  // Reads up to `count` bytes at the current position; `got` is less only at the end.
  FileResult Read(void* buffer, std::size_t count, std::size_t& got);
  void Close();

 private:
  int fd_ = -1;
};

// Reads a whole (small) file: list files, bulletins, QUILBEX.CFG.
FileResult ReadFileBytes(const std::string& path, std::string& bytes);

// Files replaced together, in groups that change all at once or not at all (a bulletin's
// .ANS and .MSG). Each file is prepared first: its new bytes under a temporary name beside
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
  // bytes is left alone, date included (`unchanged` is then true).
  FileResult Prepare(int group, const std::string& path, std::string_view bytes,
                     bool& unchanged);
  // Drops what was prepared for `group`: its old files stay as they are.
  void Abandon(int group);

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
};

// One file replaced whole, as FileReplacement does it: a failed write leaves the old file
// whole and removes the temporary file.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Writes `bytes` to a temporary list file made anew at `path` (whatever stood at the name
// is removed first, never written through); until EraseFile, a signal removes it.
FileResult WriteFile(const std::string& path, std::string_view bytes);

FileResult EraseFile(const std::string& path);
bool FileExists(const std::string& path);

// An exclusive lock on a directory, held while the object lives; a second taker waits.
// It creates nothing in the directory.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
  FileResult Acquire(const std::string& directory);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace quilbex::console
