// File operations on POSIX paths (already resolved from DOS names, see dos_path.h).
// Every operation reports failure with the OS reason; there is no sticky error state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // Reads up to `count` bytes from `offset` without moving the position, so several
  // threads may read one file at once; `got` is less only at the end.
  FileResult ReadAt(void* buffer, std::size_t count, std::uint64_t offset, std::size_t& got) const;
  void Close();

 private:
  int fd_ = -1;
};

// Reads a whole (small) file: list files, bulletins, QUILBEX.CFG.
FileResult ReadFileBytes(const std::string& path, std::string& bytes);

// Writes under a temporary name in the same directory, then renames over `path`:
// a failed write leaves the old file whole and removes the temporary file.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Creates or truncates `path` and writes `bytes` (temporary list files).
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
