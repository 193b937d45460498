// File operations on Windows paths: the Windows side of files.h. Names go to the wide
// API (native_name.h); every input is checked to be a plain file on a disk before a byte
// of it is read, and whatever a file name leads to is looked at before it is replaced.
#include "files/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "dos_names/native_name.h"
#include "files/files_shared.h"
#include "process/interruption.h"

namespace quilbex::files {

namespace {

// The lock file of DirectoryLock (kLockFileName) exists only while a run holds it (a
// stale one, left by a run that was killed, holds no lock and is taken over).

// A replace that meets a reader of the old file (a caller's session showing the bulletin)
// is tried again for about this long.
// How long a replace waits for a reader of the old bulletin that shares neither its
// removal nor its writing (a caller at modem speed holds one for tens of seconds), and for
// access denied (a virus scanner, a delete still pending), trying every kRetryMs.
constexpr std::chrono::seconds kReaderWait{120};
constexpr std::chrono::seconds kAccessDeniedWait{2};
constexpr DWORD kRetryMs = 100;

// A path past what the plain file API takes (MAX_PATH less room for a file name, as
// CreateDirectoryW counts) gets the \\?\ prefix, which lifts the limit where the manifest's
// longPathAware does not (long paths not enabled in Windows). The prefix turns off the
// system's tidying of the name, so the full path is made first.
std::wstring LongPathForm(std::wstring name) {
  constexpr std::size_t kPlainLimit = MAX_PATH - 12;
  if (name.size() < kPlainLimit || name.rfind(L"\\\\?\\", 0) == 0 || name.rfind(L"\\\\.\\", 0) == 0) {
    return name;
  }
  DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return name;
  full.resize(size);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return name;
}

// A name without its \\?\ prefix.
std::wstring PlainForm(const std::wstring& name) {
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + name.substr(8);
  if (name.rfind(L"\\\\?\\", 0) == 0) return name.substr(4);
  return name;
}

std::wstring WidePath(const std::string& path) {
  std::u16string name = dos_names::NameToUtf16(path);
  return LongPathForm(std::wstring(name.begin(), name.end()));
}

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  constexpr DWORD kFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = ::FormatMessageW(kFlags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length == 0) {
    length = ::FormatMessageW(kFlags, nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  }
  std::string message;
  if (length != 0 && text != nullptr) {
    // In code page 437, as the rest of every message the program shows.
    message = dos_names::Utf8ToCp437(dos_names::Utf16ToUtf8(std::u16string(text, text + length)));
  }
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "Windows error";
  return message + " (Windows error " + std::to_string(code) + ")";
}

Result<void> SystemFailure(DWORD error);
Result<void> LastError() { return SystemFailure(::GetLastError()); }


// The digit of COM1 or LPT1 as Windows reads it: 0-9, and the superscripts ¹ ² ³ (in
// UTF-8, or the code page 437 byte of ², 0xFD), which it takes for the same ports.
bool IsPortDigit(std::string_view rest) {
  if (rest.size() == 1) return (rest[0] >= '0' && rest[0] <= '9') || rest[0] == '\xFD';
  return rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3";
}

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (with any extension) name devices in every
// directory; CONIN$ and CONOUT$ the console. Opening one may wait on it or change it.
bool IsDeviceName(const std::string& path) {
  // \\.\PIPE\..., \\.\PhysicalDrive0 are devices; \\.\C:\BBS\... is a plain path.
  if (path.rfind("\\\\.\\", 0) == 0) {
    const bool drive_path = path.size() >= 7 && path[5] == ':' &&
                            (path[6] == '\\' || path[6] == '/') &&
                            ((path[4] >= 'A' && path[4] <= 'Z') || (path[4] >= 'a' && path[4] <= 'z'));
    if (!drive_path) return true;
  }
  std::size_t start = path.find_last_of("\\/:");
  std::string base = path.substr(start == std::string::npos ? 0 : start + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = base::UpperAscii(c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$") {
    return true;
  }
  return (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         IsPortDigit(std::string_view(base).substr(3));
}

// "is a device, not a file", as the POSIX side words it.
Result<void> NotAFile(const std::string& what) {
  return quilbex::Failure("is " + what + ", not a file", Fault::kNotAFile);
}

Result<void> SystemFailure(DWORD error) {
  return quilbex::Failure(SystemMessage(error), error == ERROR_FILE_NOT_FOUND ||
                                                           error == ERROR_PATH_NOT_FOUND
                                                       ? Fault::kMissing
                                                       : Fault::kOther);
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.release();
    }
    return *this;
  }
  ~Handle() { Close(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  void Close() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What a handle opened without following links stands for.
enum class Kind { kFile, kSymbolicLink };

Result<void> KindOf(HANDLE handle, Kind& kind) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: return NotAFile("a device");
    case FILE_TYPE_PIPE: return NotAFile("a pipe");
    default: return NotAFile("not a file on a disk");
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return LastError();
  kind = Kind::kFile;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
      return LastError();
    }
    if (tag.ReparseTag != IO_REPARSE_TAG_SYMLINK) {
      return NotAFile(tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT
                          ? std::string("a junction")
                          : "a reparse point (tag " + std::to_string(tag.ReparseTag) + ")");
    }
    kind = Kind::kSymbolicLink;
  }
  // A link to a directory is looked at where it leads.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && kind == Kind::kFile) {
    return NotAFile("a directory");
  }
  return Result<void>{};
}

HANDLE OpenName(const std::string& path, DWORD access, bool follow_links) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // so a directory opens, and is told apart
  if (!follow_links) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return ::CreateFileW(WidePath(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

// Opens what the link at `path` leads to, which must be a regular file.
Result<void> OpenLinkTarget(const std::string& path, DWORD access, Handle& handle) {
  Handle followed(OpenName(path, access, true));
  if (!followed.valid()) {
    return quilbex::Failure("is a link whose target cannot be opened: " +
                                   SystemMessage(::GetLastError()),
                               Fault::kBrokenLink);
  }
  Kind kind = Kind::kFile;
  if (Result<void> checked = KindOf(followed.get(), kind); !checked) return checked;
  if (kind != Kind::kFile) return NotAFile("a link that leads to a link");
  handle = Handle(followed.release());
  return Result<void>{};
}

// Opens `path` for `access` when it is a regular file, or a plain symbolic link to one
// (followed once); anything else is refused before a byte of it is read.
Result<void> OpenRegularFile(const std::string& path, DWORD access, Handle& handle) {
  if (IsDeviceName(path)) return NotAFile("a device name");
  Handle unfollowed(OpenName(path, access, false));
  if (!unfollowed.valid()) return LastError();
  Kind kind = Kind::kFile;
  if (Result<void> checked = KindOf(unfollowed.get(), kind); !checked) return checked;
  if (kind == Kind::kFile) {
    handle = Handle(unfollowed.release());
    return Result<void>{};
  }
  return OpenLinkTarget(path, access, handle);
}

std::string FinalPathOf(HANDLE handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(),
                                               static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length + 1);
  }
  // \\?\C:\X is C:\X and \\?\UNC\server\share is \\server\share, as the sysop writes them.
  if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) buffer = L"\\\\" + buffer.substr(8);
  else if (buffer.rfind(L"\\\\?\\", 0) == 0) buffer = buffer.substr(4);
  return dos_names::Utf16ToUtf8(std::u16string(buffer.begin(), buffer.end()));
}

// Where a replace writes: the file the name leads to, so a link stays a link and the file
// it leads to gets the new bytes. Wine shows a POSIX symbolic link as the plain file it
// leads to, so the place is taken from the opened file itself rather than from what the
// name looks like. Whatever else stands there is refused and left alone.
Result<void> ReplacementTarget(const std::string& path, std::string& target, bool& exists) {
  target = path;
  exists = false;
  if (IsDeviceName(path)) return NotAFile("a device name");
  Handle unfollowed(OpenName(path, FILE_READ_ATTRIBUTES, false));
  if (!unfollowed.valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Result<void>{};
    return SystemFailure(error);
  }
  Kind kind = Kind::kFile;
  if (Result<void> checked = KindOf(unfollowed.get(), kind); !checked) return checked;
  exists = true;
  Handle followed;
  if (Result<void> opened = OpenLinkTarget(path, FILE_READ_ATTRIBUTES, followed); !opened) {
    return opened;
  }
  target = FinalPathOf(followed.get());
  // Some redirectors, shared folders of virtual machines and RAM disks cannot say it: the
  // name as opened then stands for the file.
  if (target.empty()) target = path;
  return Result<void>{};
}

Result<void> WriteAll(HANDLE handle, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr)) return LastError();
    done += written;
  }
  return Result<void>{};
}

// The directory part of `path`, with its last separator ("" for the current directory).
std::string DirectoryPrefixOf(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? std::string{} : path.substr(0, separator + 1);
}

// A writer's claim on its temporary file: one byte locked far past any end, which the
// writer's own writes never touch. Windows drops it with the handle, so a file whose
// claim can be taken belongs to a run that is gone.
bool LockClaim(HANDLE handle) {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFEu;
  at.OffsetHigh = 0x7FFFFFFFu;
  return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool DeletePending(HANDLE handle) {
  FILE_STANDARD_INFO standard{};
  return ::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
         standard.DeletePending;
}

bool MarkForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove) != 0;
}

// Removes the temporary files that earlier runs ended on the spot left beside `prefix`:
// plain files of that name only, never through a link, and only those whose claim no
// live run holds.
void SweepLeftovers(const std::string& prefix) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(WidePath(prefix + ".quilbex-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring wide(found.cFileName);
    const std::string name = dos_names::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
    if (!IsTemporaryName(name) ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    Handle leftover(OpenName(prefix + name, GENERIC_READ | DELETE, false));
    if (!leftover.valid() || ::GetFileType(leftover.get()) != FILE_TYPE_DISK) continue;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(leftover.get(), &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        LockClaim(leftover.get())) {
      MarkForDeletion(leftover.get());
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Two spellings of one path, as Windows compares names: case does not count.
bool SamePath(const std::string& a, const std::string& b) {
  const std::wstring wide_a = WidePath(a);
  const std::wstring wide_b = WidePath(b);
  return ::CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

// The full path of a name: ReplaceFileW under Wine fails on relative names (error 267).
std::wstring FullPath(const std::wstring& name) {
  DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  full.resize(size);
  return full;
}

bool IsSharingError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// ERROR_SHARING_VIOLATION while a reader holds `target` without sharing its removal, so
// the replace waits for it without trying: Wine's ReplaceFileW leaves an empty rf*.tmp
// beside the file at each such try (Windows' leaves none).
DWORD SharingErrorOfRemoval(const std::wstring& target) {
  Handle probe(::CreateFileW(target.c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                             nullptr));
  if (probe.valid()) return ERROR_SUCCESS;
  const DWORD error = ::GetLastError();
  return IsSharingError(error) ? error : ERROR_SUCCESS;
}

// One try at putting the temporary file in place of `target`. ReplaceFileW keeps the old
// file's attributes, owner and access rights on the new one. `error` is the system's code
// on a failure.
Result<void> MoveIntoPlace(const std::wstring& temporary, const std::wstring& target, bool exists,
                           bool& temporary_holds_only_copy, DWORD& error) {
  temporary_holds_only_copy = false;
  BOOL done = FALSE;
  DWORD busy = exists ? SharingErrorOfRemoval(target) : ERROR_SUCCESS;
  if (busy != ERROR_SUCCESS) {
    ::SetLastError(busy);
  } else if (exists) {
    constexpr DWORD kFlags = REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
    done = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, kFlags, nullptr, nullptr);
    // 32-bit Wine's ReplaceFileW refuses \\?\ names that the rest of the API takes: the
    // plain names then, which it takes at any length.
    if (!done && ::GetLastError() == ERROR_INVALID_NAME && target.rfind(L"\\\\?\\", 0) == 0) {
      done = ::ReplaceFileW(PlainForm(target).c_str(), PlainForm(temporary).c_str(), nullptr,
                            kFlags, nullptr, nullptr);
    }
  } else {
    done = ::MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (done) return Result<void>{};
  error = ::GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    // The old file is gone and the new bytes are still under the temporary name.
    if (::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Result<void>{};
    }
    error = ::GetLastError();
    temporary_holds_only_copy = true;
  }
  return SystemFailure(error);
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

Error LastSystemError() { return LastError().error(); }

struct NativeFile {
  HANDLE handle;
};

void NativeFileCloser::operator()(NativeFile* file) const {
  ::CloseHandle(file->handle);
  delete file;
}

Result<void> InputFile::Open(const std::string& path) {
  Close();
  Handle handle;
  if (Result<void> opened = OpenRegularFile(path, GENERIC_READ, handle); !opened) return opened;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle.get(), &size)) return LastError();
  file_.reset(new NativeFile{handle.release()});
  position_bytes_ = 0;
  size_at_open_bytes_ = static_cast<std::uint64_t>(size.QuadPart);
  return Result<void>{};
}

Result<std::uint64_t> InputFile::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file_->handle, &size)) return LastError().error();
  return static_cast<std::uint64_t>(size.QuadPart);
}

namespace {

// Reads from `offset` until `count` bytes are in, `left_bytes` (what the file held at the
// open from there on) are read, the file ends or a read fails. Each read names its offset,
// so the handle's own position never counts and reads of several threads do not mix.
Result<void> ReadFrom(HANDLE handle, void* buffer, std::size_t count, std::uint64_t offset,
                      std::uint64_t left_bytes, std::size_t& got) {
  got = 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left_bytes));
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    const std::uint64_t at_bytes = offset + got;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(at_bytes);
    at.OffsetHigh = static_cast<DWORD>(at_bytes >> 32);
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 20));
    DWORD n = 0;
    if (!::ReadFile(handle, bytes + got, chunk, &n, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;  // the file shrank
      return LastError();
    }
    if (n == 0) break;
    got += n;
  }
  return Result<void>{};
}

}  // namespace

Result<std::size_t> InputFile::Read(void* buffer, std::size_t count) {
  std::size_t got = 0;
  Result<void> read = ReadFrom(file_->handle, buffer, count, position_bytes_,
                             BytesLeftFrom(size_at_open_bytes_, position_bytes_), got);
  position_bytes_ += got;
  if (!read) return read.error();
  return got;
}

Result<std::size_t> InputFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const {
  std::size_t got = 0;
  Result<void> read = ReadFrom(file_->handle, buffer, count, offset,
                               BytesLeftFrom(size_at_open_bytes_, offset), got);
  if (!read) return read.error();
  return got;
}

struct FileReplacement::Prepared {
  int group = 0;
  std::string path;       // the file replaced, its links followed
  std::string temporary;  // the new bytes; empty when the file is rewritten in place
  std::string bytes;      // kept only for a rewrite in place
  bool exists = false;    // a file stands at `path` now
  HANDLE handle = INVALID_HANDLE_VALUE;
  int slot = -1;  // in the table of temporary files an interruption removes
};

namespace {

// Closes and removes what was prepared; the old file stays.
void Discard(FileReplacement::Prepared& file) {
  if (file.handle != INVALID_HANDLE_VALUE) {
    if (!file.temporary.empty()) MarkForDeletion(file.handle);
    ::CloseHandle(file.handle);
  }
  file.handle = INVALID_HANDLE_VALUE;
  process::ForgetTemporaryFile(file.slot);
  file.slot = -1;
}

// A new temporary file beside `file.path`, made with CREATE_NEW (never through anything
// that stands at the name) and claimed, so that no later run's sweep takes it. It is
// shared for deletion, so that an interruption can remove it while it is open.
Result<void> CreateTemporary(FileReplacement::Prepared& file) {
  const std::string prefix = DirectoryPrefixOf(file.path);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    file.temporary = TemporaryNameIn(prefix, ::GetCurrentProcessId());
    DWORD error = ERROR_SUCCESS;
    {
      process::SignalsHeld
          held;  // made and remembered together: an interruption removes what was made
      file.handle = ::CreateFileW(WidePath(file.temporary).c_str(),
                                  GENERIC_READ | GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file.handle == INVALID_HANDLE_VALUE) error = ::GetLastError();
      else
        file.slot = process::RememberTemporaryFile(file.temporary);
    }
    if (file.handle == INVALID_HANDLE_VALUE) {
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      file.temporary.clear();
      return SystemFailure(error);
    }
    if (LockClaim(file.handle) && !DeletePending(file.handle)) return Result<void>{};
    // Another run's sweep holds it or removed it: it goes, and so does our claim on it.
    ::CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    process::ForgetTemporaryFile(file.slot);
    file.slot = -1;
  }
  file.temporary.clear();
  return SystemFailure(ERROR_FILE_EXISTS);
}

// Whether the file at `path` holds exactly `bytes`. A file that cannot be read counts as
// different: it is then replaced.
bool HoldsBytes(const std::string& path, std::string_view bytes) {
  Handle file;
  if (!OpenRegularFile(path, GENERIC_READ, file)) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) != bytes.size()) {
    return false;
  }
  // Compared a piece at a time: a large file (a night's snapshot) is never held twice,
  // and the first difference ends the reading.
  std::string held(std::min<std::size_t>(bytes.size(), 1u << 20), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min(held.size(), bytes.size() - got));
    DWORD n = 0;
    if (!::ReadFile(file.get(), held.data(), chunk, &n, nullptr) || n == 0) return false;
    if (bytes.compare(got, n, held.data(), n) != 0) return false;
    got += n;
  }
  return true;
}

// Opens a file of several hard links for a rewrite in place at the commit, with room for
// the new bytes taken now, so that the rewrite does not run out of disk half-way.
Result<void> OpenForRewrite(FileReplacement::Prepared& file, std::string_view bytes) {
  Handle opened;
  if (Result<void> checked = OpenRegularFile(file.path, GENERIC_WRITE, opened); !checked) {
    return checked;
  }
  if (!bytes.empty()) {
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes.size());
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(opened.get(), &size) && size.QuadPart < room.AllocationSize.QuadPart &&
        !::SetFileInformationByHandle(opened.get(), FileAllocationInfo, &room, sizeof room)) {
      // A file system (or Wine) that cannot take room ahead only loses the early warning
      // of a full disk: the rewrite itself still reports one.
      const DWORD error = ::GetLastError();
      if (error != ERROR_CALL_NOT_IMPLEMENTED && error != ERROR_INVALID_FUNCTION &&
          error != ERROR_NOT_SUPPORTED) {
        return LastError();
      }
    }
  }
  file.handle = opened.release();
  file.bytes = std::string(bytes);
  return Result<void>{};
}

Result<void> RewriteInPlace(const FileReplacement::Prepared& file) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file.handle, start, nullptr, FILE_BEGIN)) return LastError();
  if (Result<void> written = WriteAll(file.handle, file.bytes); !written) return written;
  if (!::SetEndOfFile(file.handle) || !::FlushFileBuffers(file.handle)) return LastError();
  return Result<void>{};
}

// The old file rewritten with the new bytes, whole on the disk already, through a handle
// that shares everything: a caller's reader that shares writing keeps reading, as a second
// hard link would. Fails with the reader's sharing violation when it does not share it.
Result<void> RewriteHeldFile(const FileReplacement::Prepared& file) {
  Handle held;
  if (Result<void> opened = OpenRegularFile(file.path, GENERIC_WRITE, held); !opened) return opened;
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(held.get(), start, nullptr, FILE_BEGIN)) return LastError();
  if (Result<void> written = WriteAll(held.get(), file.bytes); !written) return written;
  if (!::SetEndOfFile(held.get()) || !::FlushFileBuffers(held.get())) return LastError();
  return Result<void>{};
}

// One try at putting a prepared file in place: moved over the old one, or rewritten in
// place. Called with interruptions held, so the file and its note in the report change
// together. `passing` when what stopped it may pass (a reader holding the old file, a
// scanner looking at it): the file is then kept prepared, to be tried again.
Result<void> TryPutInPlace(FileReplacement::Prepared& file, DWORD& passing) {
  passing = ERROR_SUCCESS;
  Result<void> result;
  if (file.temporary.empty()) {
    result = RewriteInPlace(file);
  } else {
    // The move opens the new file by its name, which ReplaceFileW does not share with a
    // handle still open; the claim goes with the handle. Should another run's sweep take
    // the file just then, the move fails and the old file stays.
    if (file.handle != INVALID_HANDLE_VALUE) ::CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    bool temporary_holds_only_copy = false;
    DWORD error = ERROR_SUCCESS;
    result = MoveIntoPlace(FullPath(WidePath(file.temporary)), FullPath(WidePath(file.path)),
                           file.exists, temporary_holds_only_copy, error);
    bool rewritten = false;
    if (!result && !temporary_holds_only_copy && IsSharingError(error)) {
      rewritten = RewriteHeldFile(file).has_value();
      if (!rewritten) {
        passing = error;
        return result;
      }
      result = Result<void>{};
    } else if (!result && !temporary_holds_only_copy && error == ERROR_ACCESS_DENIED) {
      passing = error;
      return result;
    }
    if ((result && !rewritten) || temporary_holds_only_copy) {
      // Moved, or the only copy of the new bytes: it is not removed.
      process::ForgetTemporaryFile(file.slot);
      file.slot = -1;
    } else {
      ::DeleteFileW(WidePath(file.temporary).c_str());
    }
  }
  if (result) process::NoteReplacedFile(file.path);
  file.temporary.clear();
  Discard(file);
  return result;
}

// "; it is read-only ..." when that is why a replace was refused.
std::string ReadOnlyHint(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return {};
  return "; it is read-only: clear that (attrib -r) for the run to replace it";
}

// What keeps `file` from being put in place now, and would not pass by a rewrite in
// place: a read-only file (access denied), a reader that shares neither its removal nor
// writing (its sharing violation). ERROR_SUCCESS when nothing does.
DWORD WhatHoldsBack(const FileReplacement::Prepared& file) {
  if (!file.exists || file.temporary.empty()) return ERROR_SUCCESS;
  const std::wstring target = FullPath(WidePath(file.path));
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  const DWORD busy = SharingErrorOfRemoval(target);
  if (busy == ERROR_SUCCESS) return ERROR_SUCCESS;
  Handle writer;  // a reader that shares writing: the old file is rewritten in place
  if (OpenRegularFile(file.path, GENERIC_WRITE, writer).has_value()) return ERROR_SUCCESS;
  return busy;
}

// The files of a group, prepared still, that wait for what holds one of them back.
using HeldGroup = std::vector<FileReplacement::Prepared>;

// Takes `files` out of the replacement's list into a group that waits.
void HoldBack(std::vector<FileReplacement::Prepared*>::const_iterator first,
              std::vector<FileReplacement::Prepared*>::const_iterator last,
              std::vector<HeldGroup>& held) {
  HeldGroup group;
  for (auto file = first; file != last; ++file) {
    group.push_back(std::move(**file));
    **file = FileReplacement::Prepared{};
  }
  held.push_back(std::move(group));
}

// Removes what was prepared for a file that stays as it was.
void DropPrepared(FileReplacement::Prepared& file) {
  // A file tried already has no handle left: its temporary file goes by its name.
  if (file.handle == INVALID_HANDLE_VALUE && !file.temporary.empty()) {
    ::DeleteFileW(WidePath(file.temporary).c_str());
  }
  Discard(file);
  file.temporary.clear();
}

// "; BULL1.ANS and BULL1.MSG were left as they were" for the files of a group not put in
// place, "" for a group of one.
std::string LeftAsTheyWere(std::vector<FileReplacement::Prepared*>::const_iterator first,
                           std::vector<FileReplacement::Prepared*>::const_iterator last,
                           std::size_t group_size) {
  if (group_size < 2 || first == last) return "";
  std::vector<std::string> names;
  for (auto file = first; file != last; ++file) names.push_back((*file)->path);
  return "; " + files::LeftAsTheyWere(names);
}

// Puts a group in place, each file in turn, unless one of them is held back: then the
// whole group waits, for a bulletin's .ANS and .MSG change together or not at all. A file
// that fails leaves those after it as they were; a failure after the first file is in place
// (the holder came between the look and the move) keeps the rest waiting.
void PutGroupInPlace(const std::vector<FileReplacement::Prepared*>& files,
                     std::vector<HeldGroup>& held, std::vector<FileReplacement::Failure>& failures) {
  for (FileReplacement::Prepared* file : files) {
    if (WhatHoldsBack(*file) != ERROR_SUCCESS) return HoldBack(files.begin(), files.end(), held);
  }
  for (auto file = files.begin(); file != files.end(); ++file) {
    DWORD passing = ERROR_SUCCESS;
    Result<void> put = TryPutInPlace(**file, passing);
    if (put) continue;
    if (passing != ERROR_SUCCESS) return HoldBack(file, files.end(), held);
    failures.push_back({(*file)->group, (*file)->path,
                        put.error().reason + LeftAsTheyWere(file, files.end(), files.size())});
    for (auto rest = file + 1; rest != files.end(); ++rest) DropPrepared(**rest);
    return;
  }
}

// Groups held back at the first try, tried again while the other bulletins are in place
// already. A caller at modem speed holds a bulletin for tens of seconds; a virus scanner or
// a pending delete (access denied) only for a moment. A group still held back at its bound
// keeps its old files, every one of them, and is reported.
void PutHeldGroupsInPlace(std::vector<HeldGroup>& held,
                          std::vector<FileReplacement::Failure>& failures) {
  const auto start = std::chrono::steady_clock::now();
  while (!held.empty()) {
    ::Sleep(kRetryMs);
    const auto waited = std::chrono::steady_clock::now() - start;
    std::vector<HeldGroup> still_held;
    for (HeldGroup& group : held) {
      std::vector<FileReplacement::Prepared*> files;
      for (FileReplacement::Prepared& file : group) files.push_back(&file);
      DWORD holding = ERROR_SUCCESS;
      auto holder = files.begin();
      for (; holder != files.end(); ++holder) {
        holding = WhatHoldsBack(**holder);
        if (holding != ERROR_SUCCESS) break;
      }
      if (holding == ERROR_SUCCESS) {
        process::SignalsHeld signals;
        PutGroupInPlace(files, still_held, failures);
        continue;
      }
      const bool reader = IsSharingError(holding);
      if (waited < (reader ? kReaderWait : kAccessDeniedWait)) {
        still_held.push_back(std::move(group));
        continue;
      }
      const std::string why =
          reader ? "; another program (a caller reading it?) held it open for " +
                       std::to_string(kReaderWait.count()) + " s"
                 : ReadOnlyHint((*holder)->path);
      failures.push_back({(*holder)->group, (*holder)->path,
                          SystemFailure(holding).error().reason + why +
                              (files.size() > 1 ? LeftAsTheyWere(files.begin(), files.end(), files.size())
                                                : "; it keeps its old contents")});
      for (FileReplacement::Prepared* file : files) DropPrepared(*file);
    }
    held = std::move(still_held);
  }
}

// "; it was left as it is" after what stands at a name that is no file.
Result<void> LeftAsItIs(Result<void> refused) {
  if (refused.error().fault == Fault::kNotAFile || refused.error().fault == Fault::kBrokenLink) {
    refused.error().reason += "; it was left as it is";
  }
  return refused;
}

}  // namespace

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() {
  for (Prepared& file : prepared_) Discard(file);
}

Result<void> FileReplacement::Prepare(int group, const std::string& path,
                                      std::span<const std::string_view> pieces) {
  // The bytes are kept whole for a rewrite in place anyway.
  return Prepare(group, path, JoinPieces(pieces));
}

Result<void> FileReplacement::Prepare(int group, const std::string& path, std::string_view bytes) {
  Prepared file;
  file.group = group;
  if (Result<void> target = ReplacementTarget(path, file.path, file.exists); !target) {
    return LeftAsItIs(target);
  }
  DropEarlierPreparation(prepared_, file.path, Discard, SamePath);
  const std::string prefix = DirectoryPrefixOf(file.path);
  if (FirstVisit(swept_directories_, prefix, SamePath)) SweepLeftovers(prefix);
  DWORD links = 1;
  if (file.exists) {
    Handle old_file;
    if (Result<void> opened = OpenRegularFile(file.path, FILE_READ_ATTRIBUTES, old_file); !opened) {
      return LeftAsItIs(opened);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(old_file.get(), &info)) links = info.nNumberOfLinks;
    if (HoldsBytes(file.path, bytes)) {
      // Left as it is: its date tells the board's callers whether something is new.
      return Result<void>{};
    }
  }
  // ReplaceFileW gives the new file the old one's attributes, owner and access rights at
  // the commit; a new file takes the directory's, as one that the board makes.
  Result<void> result = file.exists && links > 1 ? OpenForRewrite(file, bytes) : CreateTemporary(file);
  if (result && !file.temporary.empty()) {
    result = WriteAll(file.handle, bytes);
    // Kept for a rewrite in place, should a caller's reader hold the old file at the commit.
    file.bytes = std::string(bytes);
  }
  if (!result) {
    Discard(file);
    return result;
  }
  prepared_.push_back(std::move(file));
  return Result<void>{};
}

// A reader that holds the old file at the commit has it rewritten in place from the kept
// bytes, which pieces written meanwhile would not give: the caller prepares them whole.
Result<FilePieces> FileReplacement::PrepareInPieces(int, const std::string&, std::uint64_t) {
  return FilePieces{};
}

Result<void> FilePieces::Write(std::uint64_t, std::string_view) const {
  return quilbex::Failure("a file is not written in pieces here");
}

Result<void> FilePieces::Sync() const {
  return quilbex::Failure("a file is not written in pieces here");
}

void FileReplacement::Abandon(int group) { DropGroup(prepared_, group, Discard); }

std::vector<FileReplacement::Failure> FileReplacement::Commit() {
  // No bulletin is moved into place before its bytes are on the disk, or a crash could
  // leave it empty. FlushFileBuffers waits for one file, so the files are flushed side by
  // side, one thread each, and the whole costs about one wait.
  std::vector<DWORD> flush_errors(prepared_.size(), ERROR_SUCCESS);
  {
    std::vector<std::thread> flushes;
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
      if (prepared_[i].temporary.empty()) continue;
      HANDLE handle = prepared_[i].handle;
      DWORD* error = &flush_errors[i];
      auto flush = [handle, error] {
        if (!::FlushFileBuffers(handle)) *error = ::GetLastError();
      };
      try {
        flushes.emplace_back(flush);
      } catch (const std::system_error&) {
        flush();  // no thread to spare: this one waits in turn
      }
    }
    for (std::thread& flush : flushes) flush.join();
  }
  std::vector<Result<void>> durable(prepared_.size());
  for (std::size_t i = 0; i < prepared_.size(); ++i) {
    if (flush_errors[i] != ERROR_SUCCESS) durable[i] = SystemFailure(flush_errors[i]);
  }
  // A group that a reader holds back waits until the others are in place, then is tried
  // again, whole.
  std::vector<HeldGroup> held;
  std::vector<Failure> failures =
      PutEachGroupInPlace(prepared_, durable, Discard, [&held](std::vector<Prepared*>& files) {
        std::vector<Failure> failed;
        PutGroupInPlace(files, held, failed);
        return failed;
      });
  PutHeldGroupsInPlace(held, failures);
  return failures;
}

Result<void> EraseFile(const std::string& path) {
  if (!::DeleteFileW(WidePath(path).c_str())) return LastError();
  return {};
}

bool FileExists(const std::string& path) {
  return ::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<void> CheckDirectory(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return quilbex::Failure("does not exist", Fault::kMissing);
    }
    return SystemFailure(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Result<void>{};
  return quilbex::Failure("is a file, not a directory", Fault::kNotAFile);
}

Result<std::string> FileDateText(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return quilbex::Failure("does not exist", Fault::kMissing);
    }
    return SystemFailure(error).error();
  }
  FILETIME local{};
  SYSTEMTIME time{};
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !::FileTimeToSystemTime(&local, &time)) {
    return LastError().error();
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute);
  return std::string(text);
}

std::string AbsolutePath(const std::string& path) {
  Handle opened(OpenName(path, FILE_READ_ATTRIBUTES, true));
  if (opened.valid()) {
    if (std::string final_path = FinalPathOf(opened.get()); !final_path.empty()) return final_path;
  }
  std::wstring full = FullPath(WidePath(path));
  return dos_names::Utf16ToUtf8(std::u16string(full.begin(), full.end()));
}

// Windows locks no directory, so unlike on POSIX the lock leaves a file behind while it is
// held: a hidden lock file in the directory, locked with LockFileEx, which also holds
// between machines on a shared board drive. It is removed while still locked, so a run
// that waited on the removed file finds, once it has the lock, that the name no longer
// leads to its file, and starts over on a new one. One left by a run that was ended on the
// spot holds no lock: the next run takes it over and removes it at the end.
namespace {

// A read-only file cannot be removed; its holder takes the attribute off first.
void ClearReadOnly(HANDLE handle) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return;
  }
  basic.FileAttributes &= ~DWORD{FILE_ATTRIBUTE_READONLY};
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

}  // namespace

namespace {

std::string LockFilePath(const std::string& directory) {
  std::string path = directory;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + kLockFileName;
}

// What Acquire refuses at once, without waiting: a directory or a link at the lock file's
// name, which no run can take or remove (a read-only file it takes over).
Result<void> LockFileStanding(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Result<void>{};
  const char* what = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? "a link"
                     : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0  ? "a directory"
                                                                      : nullptr;
  if (what == nullptr) return Result<void>{};
  return quilbex::Failure("its lock file " + path + " is " + what +
                              ", not a file; remove it, and the next run makes it anew",
                          Fault::kNotAFile);
}

}  // namespace

Result<void> DirectoryLock::Acquire(const std::string& directory,
                                    std::chrono::milliseconds wait_bound) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kPollInterval{50};
  const Clock::time_point deadline = Clock::now() + wait_bound;
  Release();
  const std::string path = LockFilePath(directory);
  if (Result<void> standing = LockFileStanding(path); !standing) return standing;
  const std::wstring name = WidePath(path);
  for (;;) {
    Handle lock(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr));
    if (!lock.valid()) {
      const DWORD error = ::GetLastError();
      // A read-only lock file left by a run that ended outright (or by a copy of the board)
      // is taken over, or every later night would wait for it in vain.
      const DWORD attributes = ::GetFileAttributesW(name.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
          (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
          ::SetFileAttributesW(name.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        continue;
      }
      // The last holder's file is still being removed, or another program holds it open
      // without sharing it: waited for as a live run is. A file that stays unopenable (no
      // rights to it) is not waited on past the bound.
      const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
      if ((busy || (error == ERROR_ACCESS_DENIED && FileExists(path))) && Clock::now() < deadline) {
        ::Sleep(10);
        continue;
      }
      if (busy) {
        return quilbex::Failure("held by another process for the whole wait",
                                   Fault::kLockTimedOut);
      }
      return SystemFailure(error);
    }
    Kind kind = Kind::kFile;
    if (Result<void> checked = KindOf(lock.get(), kind); !checked) return checked;
    if (kind != Kind::kFile) return NotAFile("a link");
    ClearReadOnly(lock.get());  // so that its holder can remove it
    for (;;) {
      OVERLAPPED whole{};
      if (::LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &whole)) {
        break;
      }
      if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) {
        return LastError();
      }
      Clock::time_point now = Clock::now();
      if (now >= deadline) {
        return quilbex::Failure("held by another process for the whole wait",
                                   Fault::kLockTimedOut);
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - now));
    }
    FILE_STANDARD_INFO standard{};
    bool removed = ::GetFileInformationByHandleEx(lock.get(), FileStandardInfo, &standard,
                                                  sizeof standard) &&
                   standard.DeletePending;
    Handle at_name(OpenName(path, FILE_READ_ATTRIBUTES, false));
    if (removed || !at_name.valid() || !SameFile(lock.get(), at_name.get())) continue;
    lock_.reset(new NativeFile{lock.release()});
    // Ctrl-C ends the process without this object's release: the lock file goes then too.
    cleanup_slot_ = process::RememberTemporaryFile(path);
    return Result<void>{};
  }
}

void DirectoryLock::Release() {
  process::ForgetTemporaryFile(cleanup_slot_);
  cleanup_slot_ = -1;
  if (!lock_) return;
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  ::SetFileInformationByHandle(lock_->handle, FileDispositionInfo, &remove, sizeof remove);
  lock_.reset();  // the lock goes with the handle
}

// Windows opens each path by its name, as its own rules of links and rights have it:
// there is no walk to spare.
WalkedDirectories::WalkedDirectories() = default;
WalkedDirectories::~WalkedDirectories() = default;

Result<ReplacementCheck> CheckReplacement(const std::string& path) {
  ReplacementCheck found;
  if (Result<void> target = ReplacementTarget(path, found.target, found.exists); !target) {
    return LeftAsItIs(target).error();
  }
  const std::string prefix = DirectoryPrefixOf(found.target);
  if (Result<void> creatable = CheckCreateIn(prefix.empty() ? std::string(".") : prefix);
      !creatable) {
    return creatable.error();
  }
  if (found.exists) {
    DWORD attributes = ::GetFileAttributesW(WidePath(found.target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return quilbex::Failure("it is read-only");
    }
  }
  // Access rights on Windows are found only by trying; the run itself says what it met.
  return found;
}

Result<void> CheckCreateIn(const std::string& directory) {
  DWORD attributes = ::GetFileAttributesW(WidePath(directory).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return quilbex::Failure("its directory " + directory + " does not exist", Fault::kMissing);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return quilbex::Failure(directory + " is a file, not a directory");
  }
  // Access rights on Windows are found only by trying; the run itself says what it met.
  return Result<void>{};
}

Result<void> CheckDirectoryLock(const std::string& directory) {
  const std::string path = LockFilePath(directory);
  if (::GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    return CheckCreateIn(directory);
  }
  return LockFileStanding(path);
}

std::string RunningUserName() {
  wchar_t name[256];
  DWORD length = 256;
  if (!::GetUserNameW(name, &length) || length == 0) return "this user";
  std::string narrow;
  for (DWORD i = 0; i + 1 < length; ++i) {
    narrow.push_back(name[i] < 128 ? static_cast<char>(name[i]) : '?');
  }
  return narrow;
}

}  // namespace quilbex::files
