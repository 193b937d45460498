// What differs between hosts, for tests.
#include "support/platform.h"

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quilbex::testing {

#ifdef _WIN32
// An empty `value` removes the variable here, while the POSIX branch keeps it set but empty.
void SetEnvironment(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
}
// _putenv_s has no separate call for removal: an empty value is what deletes the variable.
void UnsetEnvironment(const std::string& name) { ::_putenv_s(name.c_str(), ""); }
const char* const kNoSuchFileReason = "(Windows error 2)";
const char* const kNoSuchDirectoryReason = "(Windows error 3)";
// A letter with no drive behind it: error 3 in a directory, 2 at the top under Wine.
const char* UnmappedDriveReason(const char*) { return "(Windows error "; }
const char* UnmappedDirectoryReason(const char*) { return "does not exist"; }
const char* const kStartInDirectoryAdvice =
    "Task Scheduler: DIRECTORY in the \"Start in\" field of the task's action; a batch file: "
    "cd /d DIRECTORY before quilbex";
const char* const kShortPathAdvice =
    "start the run in the board's directory and enter a relative path (.\\RENEGADE.DAT), or "
    "give the long directory a drive of its own (subst R: C:\\LONG\\PATH, in the task's batch "
    "file before the run) and enter R:\\RENEGADE.DAT";
bool CanPlantSymbolicLinks() { return false; }
bool CanReplaceOpenFiles() { return false; }
// Wine's ntdll.dll exports wine_get_version and Windows' own does not. The DLL is already loaded
// in every process, so the handle is only looked up and must not be freed.
bool RunningUnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
// Joined as text without touching the disk, so the file need not exist and "." or ".." stay as
// written: in C:\T, "DATA/USERS.DAT" gives C:\T\DATA\USERS.DAT.
std::string Resolved(std::string_view name) {
  std::string resolved(name);
  for (char& c : resolved) {
    if (c == '/') c = '\\';
  }
  return std::filesystem::current_path().string() + "\\" + resolved;
}
#else
// The final 1 lets setenv replace a value that is already there; with 0 the old one would stay.
void SetEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}
void UnsetEnvironment(const std::string& name) { ::unsetenv(name.c_str()); }
const char* const kNoSuchFileReason = "No such file or directory";
const char* const kNoSuchDirectoryReason = "No such file or directory";
// Hands back the caller's own pointer, so the result lasts only as long as the argument does.
const char* UnmappedDriveReason(const char* variable) { return variable; }
const char* UnmappedDirectoryReason(const char* variable) { return variable; }
const char* const kStartInDirectoryAdvice =
    "cron: cd DIRECTORY && quilbex; systemd: WorkingDirectory=DIRECTORY";
const char* const kShortPathAdvice =
    "map a drive to the directory that holds the board's RENEGADE directory "
    "(QUILBEX_DRIVE_C=/long/linux/path) and enter C:\\RENEGADE\\RENEGADE.DAT, which keeps the "
    "path short";
bool RunningUnderWine() { return false; }
bool CanPlantSymbolicLinks() { return true; }
bool CanReplaceOpenFiles() { return true; }
// `name` must be relative, since it is appended even when it starts with a slash.
std::string Resolved(std::string_view name) {
  return std::filesystem::current_path().string() + "/" + std::string(name);
}
#endif

}  // namespace quilbex::testing
