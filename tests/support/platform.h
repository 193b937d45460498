// What differs between hosts in what tests set up and expect: the environment, the host's
// reasons for a failure, and how a resolved name is spelled.
#pragma once

#include <string>
#include <string_view>

namespace quilbex::testing {

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// A piece of what the host says of a file that is not there, and of a name whose
// directory is not there (strerror(ENOENT) for both on POSIX; on Windows the error
// numbers, whose texts differ between Windows and Wine).
extern const char* const kNoSuchFileReason;
extern const char* const kNoSuchDirectoryReason;

// What a failure names for a drive that no variable maps: the variable to set on POSIX,
// where a drive letter means nothing; on Windows the drive is real, and missing.
const char* UnmappedDriveReason(const char* variable);
// The same for a directory on such a drive, which is looked at before any file in it: on
// Windows the directory is missing on the real drive.
const char* UnmappedDirectoryReason(const char* variable);

// The advice of a message in the host's own terms: where a nightly job of `quilbex` is
// told to start (cron and systemd; the Task Scheduler's "Start in" and cd /d), and how a
// path too long for QUILBEX.CFG is kept short (a drive variable; a relative path or subst).
extern const char* const kStartInDirectoryAdvice;
extern const char* const kShortPathAdvice;

// Windows only: the process runs under Wine, whose file system keeps less than Windows'
// (no attributes but read-only are kept by a replace).
bool RunningUnderWine();

// Whether a test can plant symbolic links with std::filesystem: not on Windows, which
// makes them only with a privilege (and Wine not at all). The Windows side of the link
// rules has its own tests (files_win32_test.cpp, tools/windows/test_windows.sh).
bool CanPlantSymbolicLinks();

// Whether a file may be renamed over while the program holds it open: on POSIX hosts;
// Windows refuses while the program's handle is open.
bool CanReplaceOpenFiles();

// A relative POSIX-style name ("DATA/USERS.DAT") as the host spells it once resolved:
// absolute, in the current directory.
std::string Resolved(std::string_view name);

}  // namespace quilbex::testing
