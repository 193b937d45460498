// File operations on Windows paths: the Windows side of files.h. Names go to the wide
// API (native_name.h); every input is checked to be a plain file on a disk before a byte
// of it is read, and whatever a file name leads to is looked at before it is replaced.
#include "console/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "console/native_name.h"

namespace quilbex::console {

namespace {

// The lock file of DirectoryLock: exists only while a run holds it (a stale one, left by
// a run that was killed, holds no lock and is taken over).
constexpr char kLockFileName[] = ".quilbex.lock";
// A replace that meets a reader of the old file (a caller's session showing the bulletin)
// is tried again for about this long.
constexpr int kSharingRetries = 20;
constexpr DWORD kSharingRetryMs = 100;

std::wstring WidePath(const std::string& path) {
  std::u16string name = NameToUtf16(path);
  return std::wstring(name.begin(), name.end());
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
    message = Utf8ToCp437(Utf16ToUtf8(std::u16string(text, text + length)));
  }
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "Windows error";
  return message + " (Windows error " + std::to_string(code) + ")";
}

FileResult Failure(DWORD error);
FileResult LastError() { return Failure(::GetLastError()); }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (with any extension) name devices in every
// directory; CONIN$ and CONOUT$ the console. Opening one may wait on it or change it.
bool IsDeviceName(const std::string& path) {
  if (path.rfind("\\\\.\\", 0) == 0) return true;  // \\.\PIPE\..., \\.\PhysicalDrive0
  std::size_t start = path.find_last_of("\\/:");
  std::string base = path.substr(start == std::string::npos ? 0 : start + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = UpperAscii(c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$") {
    return true;
  }
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

// "is a device, not a file", as the POSIX side words it.
FileResult NotAFile(const std::string& what) {
  return FileResult::Failure("is " + what + ", not a file", FileFault::kNotAFile);
}

FileResult Failure(DWORD error) {
  return FileResult::Failure(SystemMessage(error), error == ERROR_FILE_NOT_FOUND ||
                                                           error == ERROR_PATH_NOT_FOUND
                                                       ? FileFault::kMissing
                                                       : FileFault::kOther);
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

FileResult KindOf(HANDLE handle, Kind& kind) {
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
  return FileResult::Success();
}

HANDLE OpenName(const std::string& path, DWORD access, bool follow_links) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // so a directory opens, and is told apart
  if (!follow_links) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return ::CreateFileW(WidePath(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

// Opens `path` for `access` when it is a regular file, or a plain symbolic link to one
// (followed once); anything else is refused before a byte of it is read.
FileResult OpenRegularFile(const std::string& path, DWORD access, Handle& handle) {
  if (IsDeviceName(path)) return NotAFile("a device name");
  Handle unfollowed(OpenName(path, access, false));
  if (!unfollowed.valid()) return LastError();
  Kind kind = Kind::kFile;
  if (FileResult checked = KindOf(unfollowed.get(), kind); !checked) return checked;
  if (kind == Kind::kFile) {
    handle = Handle(unfollowed.release());
    return FileResult::Success();
  }
  Handle followed(OpenName(path, access, true));
  if (!followed.valid()) {
    return FileResult::Failure("is a link whose target cannot be opened: " +
                                   SystemMessage(::GetLastError()),
                               FileFault::kBrokenLink);
  }
  if (FileResult checked = KindOf(followed.get(), kind); !checked) return checked;
  if (kind != Kind::kFile) return NotAFile("a link that leads to a link");
  handle = Handle(followed.release());
  return FileResult::Success();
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
  return Utf16ToUtf8(std::u16string(buffer.begin(), buffer.end()));
}

// Where a replace writes: the file the name leads to, so a link stays a link and the file
// it leads to gets the new bytes. Wine shows a POSIX symbolic link as the plain file it
// leads to, so the place is taken from the opened file itself rather than from what the
// name looks like. Whatever else stands there is refused and left alone.
FileResult ReplacementTarget(const std::string& path, std::string& target, bool& exists) {
  target = path;
  exists = false;
  if (IsDeviceName(path)) return NotAFile("a device name");
  Handle unfollowed(OpenName(path, FILE_READ_ATTRIBUTES, false));
  if (!unfollowed.valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return FileResult::Success();
    return Failure(error);
  }
  Kind kind = Kind::kFile;
  if (FileResult checked = KindOf(unfollowed.get(), kind); !checked) return checked;
  exists = true;
  Handle followed(OpenName(path, FILE_READ_ATTRIBUTES, true));
  if (!followed.valid()) {
    return FileResult::Failure("is a link whose target cannot be opened: " +
                                   SystemMessage(::GetLastError()),
                               FileFault::kBrokenLink);
  }
  if (FileResult checked = KindOf(followed.get(), kind); !checked) return checked;
  if (kind != Kind::kFile) return NotAFile("a link that leads to a link");
  target = FinalPathOf(followed.get());
  if (target.empty()) return LastError();
  return FileResult::Success();
}

FileResult WriteAll(HANDLE handle, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr)) return LastError();
    done += written;
  }
  return FileResult::Success();
}

// A name that no DOS program writes, so it never meets a real file of the board.
std::string TemporaryNameBeside(const std::string& path) {
  static std::mt19937_64 generator{std::random_device{}() ^
                                   static_cast<std::uint64_t>(::GetCurrentProcessId())};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix.push_back(kDigits[generator() % 36]);
  std::size_t separator = path.find_last_of("\\/:");
  std::string prefix = separator == std::string::npos ? std::string{} : path.substr(0, separator + 1);
  return prefix + ".quilbex-" + suffix + ".tmp";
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

// Puts the temporary file in place of `target`. ReplaceFileW keeps the old file's
// attributes, owner and access rights on the new one.
FileResult MoveIntoPlace(const std::wstring& temporary, const std::wstring& target, bool exists,
                         bool& temporary_holds_only_copy) {
  temporary_holds_only_copy = false;
  for (int attempt = 0;; ++attempt) {
    BOOL done = FALSE;
    if (exists) {
      done = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                            nullptr, nullptr);
    } else {
      done = ::MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (done) return FileResult::Success();
    DWORD error = ::GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
      // The old file is gone and the new bytes are still under the temporary name.
      if (::MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return FileResult::Success();
      }
      temporary_holds_only_copy = true;
      return LastError();
    }
    if (!IsSharingError(error) || attempt + 1 >= kSharingRetries) return Failure(error);
    ::Sleep(kSharingRetryMs);
  }
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int AdoptHandle(HANDLE handle, int flags) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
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

FileResult FileResult::FromErrno() { return LastError(); }

FileResult InputFile::Open(const std::string& path) {
  Close();
  Handle handle;
  if (FileResult opened = OpenRegularFile(path, GENERIC_READ, handle); !opened) return opened;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle.get(), &size)) return LastError();
  fd_ = AdoptHandle(handle.release(), _O_RDONLY | _O_BINARY);
  if (fd_ < 0) return FileResult::Failure("too many open files");
  position_bytes_ = 0;
  size_at_open_bytes_ = static_cast<std::uint64_t>(size.QuadPart);
  return FileResult::Success();
}

FileResult InputFile::Size(std::uint64_t& size_bytes) const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(HandleOf(fd_), &size)) return LastError();
  size_bytes = static_cast<std::uint64_t>(size.QuadPart);
  return FileResult::Success();
}

FileResult InputFile::Seek(std::uint64_t offset_bytes) {
  LARGE_INTEGER offset{};
  offset.QuadPart = static_cast<LONGLONG>(offset_bytes);
  if (!::SetFilePointerEx(HandleOf(fd_), offset, nullptr, FILE_BEGIN)) return LastError();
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
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 20));
    DWORD n = 0;
    if (!::ReadFile(HandleOf(fd_), bytes + got, chunk, &n, nullptr)) return LastError();
    if (n == 0) break;
    got += n;
  }
  position_bytes_ += got;
  return FileResult::Success();
}

void InputFile::Close() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
}

FileResult WriteFileAtomically(const std::string& link_or_path, std::string_view bytes) {
  std::string path;
  bool exists = false;
  if (FileResult target = ReplacementTarget(link_or_path, path, exists); !target) return target;
  std::wstring temporary;
  Handle file;
  for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
    temporary = WidePath(TemporaryNameBeside(path));
    file = Handle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) return LastError();
  }
  if (!file.valid()) return LastError();
  FileResult result = WriteAll(file.get(), bytes);
  if (result && !::FlushFileBuffers(file.get())) result = LastError();
  file.Close();
  bool temporary_holds_only_copy = false;
  if (result) {
    result = MoveIntoPlace(FullPath(temporary), FullPath(WidePath(path)), exists,
                           temporary_holds_only_copy);
  }
  if (!result && !temporary_holds_only_copy) ::DeleteFileW(temporary.c_str());
  return result;
}

FileResult WriteFile(const std::string& path, std::string_view bytes) {
  if (IsDeviceName(path)) return NotAFile("a device name");
  // Whatever stands at the name (a link, another user's file) goes; the file is made anew,
  // so no link is followed and no old file's bytes or rights are kept.
  const std::wstring name = WidePath(path);
  if (!::DeleteFileW(name.c_str()) && ::GetLastError() == ERROR_ACCESS_DENIED) {
    // A read-only leftover: Windows will not remove it until it is writable.
    DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ::SetFileAttributesW(name.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
      ::DeleteFileW(name.c_str());
    }
  }
  Handle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastError();
  return WriteAll(file.get(), bytes);
}

FileResult EraseFile(const std::string& path) {
  if (!::DeleteFileW(WidePath(path).c_str())) return LastError();
  return FileResult::Success();
}

bool FileExists(const std::string& path) {
  return ::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string AbsolutePath(const std::string& path) {
  Handle opened(OpenName(path, FILE_READ_ATTRIBUTES, true));
  if (opened.valid()) {
    if (std::string final_path = FinalPathOf(opened.get()); !final_path.empty()) return final_path;
  }
  std::wstring full = FullPath(WidePath(path));
  return Utf16ToUtf8(std::u16string(full.begin(), full.end()));
}

// A lock file in the directory, locked with LockFileEx. It is removed while still locked,
// so a run that waited on the removed file finds, once it has the lock, that the name no
// longer leads to its file, and starts over on a new one.
FileResult DirectoryLock::Acquire(const std::string& directory,
                                  std::chrono::milliseconds wait_bound) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kPollInterval{50};
  const Clock::time_point deadline = Clock::now() + wait_bound;
  Release();
  std::string path = directory;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += kLockFileName;
  const std::wstring name = WidePath(path);
  for (;;) {
    Handle lock(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr));
    if (!lock.valid()) {
      // The last holder's file is still being removed.
      if (::GetLastError() == ERROR_ACCESS_DENIED && FileExists(path)) {
        ::Sleep(10);
        continue;
      }
      return LastError();
    }
    Kind kind = Kind::kFile;
    if (FileResult checked = KindOf(lock.get(), kind); !checked) return checked;
    if (kind != Kind::kFile) return NotAFile("a link");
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
        return FileResult::Failure("held by another process for the whole wait",
                                   FileFault::kLockTimedOut);
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - now));
    }
    FILE_STANDARD_INFO standard{};
    bool removed = ::GetFileInformationByHandleEx(lock.get(), FileStandardInfo, &standard,
                                                  sizeof standard) &&
                   standard.DeletePending;
    Handle at_name(OpenName(path, FILE_READ_ATTRIBUTES, false));
    if (removed || !at_name.valid() || !SameFile(lock.get(), at_name.get())) continue;
    fd_ = AdoptHandle(lock.release(), _O_RDWR | _O_BINARY);
    if (fd_ < 0) return FileResult::Failure("too many open files");
    return FileResult::Success();
  }
}

void DirectoryLock::Release() {
  if (fd_ < 0) return;
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  ::SetFileInformationByHandle(HandleOf(fd_), FileDispositionInfo, &remove, sizeof remove);
  ::_close(fd_);  // the lock goes with the handle
  fd_ = -1;
}

}  // namespace quilbex::console
