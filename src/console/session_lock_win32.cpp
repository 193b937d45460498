// One configuration session per directory: the Windows side of session_lock.h.
//
// The lock is a named mutex in the machine-wide namespace, named after the directory's
// volume and file number: no file stands for it, every path spelling of the directory
// (case, short names, links) reaches the same name, and Windows drops it with the last
// handle, however the session ended.
#include "console/session_lock.h"

#include <windows.h>

#include <cstdint>

#include "console/native_name.h"

namespace quilbex::console {

namespace {

// Kernel handles fit in 32 bits on 64-bit Windows (so 32-bit programs can share them),
// which lets the handle stand in the descriptor the header keeps.
int HandleAsNumber(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}
HANDLE NumberAsHandle(int number) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number));
}

std::wstring Wide(const std::string& text) {
  std::u16string wide = NameToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

SessionLock::~SessionLock() { Release(); }

FileResult SessionLock::Acquire(const std::string& directory) {
  Release();
  HANDLE opened = ::CreateFileW(Wide(directory).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return FileResult::FromErrno();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(opened, &info) != 0;
  ::CloseHandle(opened);
  if (!known) return FileResult::FromErrno();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return FileResult::Failure("is not a directory");
  }
  const std::wstring name = L"Global\\quilbex-configuration-session-" +
                            std::to_wstring(info.dwVolumeSerialNumber) + L"-" +
                            std::to_wstring(info.nFileIndexHigh) + L"-" +
                            std::to_wstring(info.nFileIndexLow);
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  const DWORD error = ::GetLastError();
  // Another user's session (the Task Scheduler's account, say) may deny this one even the
  // opening: it is held all the same.
  if (mutex == nullptr && error == ERROR_ACCESS_DENIED) {
    return FileResult::Failure("held by another process", FileFault::kLockHeld);
  }
  if (mutex == nullptr) return FileResult::FromErrno();
  if (error == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return FileResult::Failure("held by another process", FileFault::kLockHeld);
  }
  fd_ = HandleAsNumber(mutex);
  return FileResult::Success();
}

void SessionLock::Release() {
  if (fd_ >= 0) ::CloseHandle(NumberAsHandle(fd_));
  fd_ = -1;
}

}  // namespace quilbex::console
