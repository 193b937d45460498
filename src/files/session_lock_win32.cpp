// One configuration session per directory: the Windows side of session_lock.h.
//
// The lock is the first instance of a named pipe, named after the directory's volume and
// file number: no file stands for it, every path spelling of the directory (case, short
// names, links) reaches the same name, pipe names are one namespace for the whole machine
// (a session of another user or logon is seen too), and Windows drops the name with the
// last handle, however the session ended. The holder keeps accepting on its pipe, so that
// a refused session can ask the pipe for the holder's process, as POSIX asks the socket.
#include "files/session_lock.h"

#include <windows.h>

#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "dos_names/native_name.h"

namespace quilbex::files {

namespace {

std::wstring Wide(const std::string& text) {
  std::u16string wide = dos_names::NameToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const std::wstring& text) {
  return dos_names::Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

// Waits for an asker, lets it go once it has connected (it only reads the holder's
// process), and waits for the next, until told to stop.
void Listen(HANDLE pipe, HANDLE stop) {
  HANDLE connected = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (connected == nullptr) return;
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = connected;
    ::ResetEvent(connected);
    const DWORD error = ::ConnectNamedPipe(pipe, &overlapped) ? ERROR_PIPE_CONNECTED : ::GetLastError();
    if (error == ERROR_IO_PENDING) {
      const HANDLE events[] = {stop, connected};
      if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        ::CancelIoEx(pipe, &overlapped);
        DWORD ignored = 0;
        ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
        break;
      }
    } else if (error != ERROR_PIPE_CONNECTED && error != ERROR_NO_DATA) {
      break;  // the lock stays held; only the naming of its holder ends
    }
    ::DisconnectNamedPipe(pipe);
    if (::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) break;
  }
  ::CloseHandle(connected);
}

// "DOMAIN\user" that runs process `pid`, or "" when Windows does not tell it.
std::string UserOfProcess(DWORD pid) {
  std::string user;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return user;
  HANDLE token = nullptr;
  if (::OpenProcessToken(process, TOKEN_QUERY, &token)) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      const auto* token_user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
      wchar_t name[256];
      wchar_t domain[256];
      DWORD name_length = 256;
      DWORD domain_length = 256;
      SID_NAME_USE use{};
      if (::LookupAccountSidW(nullptr, token_user->User.Sid, name, &name_length, domain,
                              &domain_length, &use)) {
        user = Narrow(std::wstring(domain, domain_length) + L"\\" + std::wstring(name, name_length));
      }
    }
    ::CloseHandle(token);
  }
  ::CloseHandle(process);
  return user;
}

// "held by process 1234 of user BBS\SYSOP", as the holder's pipe tells it, so the sysop
// can find the other session.
std::string DescribeHolder(const std::wstring& name) {
  const std::string unknown = "held by another process";
  HANDLE asker = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 2 && asker == INVALID_HANDLE_VALUE; ++attempt) {
    asker = ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Another asker is connected just now: wait for our turn, briefly.
    if (asker == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_PIPE_BUSY) {
      ::WaitNamedPipeW(name.c_str(), 500);
    }
  }
  if (asker == INVALID_HANDLE_VALUE) return unknown;
  ULONG pid = 0;
  const bool known = ::GetNamedPipeServerProcessId(asker, &pid) && pid != 0;
  ::CloseHandle(asker);
  if (!known) return unknown;
  std::string holder = "held by process " + std::to_string(pid);
  if (std::string user = UserOfProcess(pid); !user.empty()) holder += " of user " + user;
  return holder;
}

}  // namespace

// The pipe held, and the thread that lets askers connect to it, one after the other.
struct SessionLock::Held {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;
  std::thread thread;
};

void SessionLock::HeldCloser::operator()(Held* held) const {
  if (held->stop != nullptr) ::SetEvent(held->stop);
  if (held->thread.joinable()) held->thread.join();
  if (held->stop != nullptr) ::CloseHandle(held->stop);
  ::CloseHandle(held->pipe);
  delete held;
}

SessionLock::~SessionLock() = default;

Result<void> SessionLock::Acquire(const std::string& directory) {
  Release();
  HANDLE opened = ::CreateFileW(Wide(directory).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastSystemError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(opened, &info) != 0;
  ::CloseHandle(opened);
  if (!known) return LastSystemError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return quilbex::Failure("is not a directory");
  }
  const std::wstring name = L"\\\\.\\pipe\\quilbex-configuration-session-" +
                            std::to_wstring(info.dwVolumeSerialNumber) + L"-" +
                            std::to_wstring(info.nFileIndexHigh) + L"-" +
                            std::to_wstring(info.nFileIndexLow);
  HANDLE pipe = ::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Windows says ERROR_ACCESS_DENIED for a first instance that exists, Wine
    // ERROR_PIPE_BUSY; another user's pipe may deny even the asking.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) {
      return quilbex::Failure(DescribeHolder(name), Fault::kLockHeld);
    }
    ::SetLastError(error);
    return LastSystemError();
  }
  held_.reset(new Held);
  held_->pipe = pipe;
  held_->stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (held_->stop != nullptr) {
    try {
      held_->thread = std::thread(Listen, pipe, held_->stop);
    } catch (const std::system_error&) {
      // No thread to spare: the lock holds all the same, its holder is just not named.
    }
  }
  return Result<void>{};
}

}  // namespace quilbex::files
