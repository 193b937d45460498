// The lock file of a board directory, ".quilbex.lock": the run's user's own, with no rights
// for anyone else, so that only who may write the board's files can hold it. It is left in
// place. A generation run holds its first byte, a configuration session its second, so a
// run never waits for a session. POSIX hosts only.
#pragma once

#include <chrono>
#include <string>

#include "files/files.h"
#include "files/native_file_posix.h"

namespace quilbex::files {

enum class LockRole { kRun = 0, kSession = 1 };

// Opens the lock file of `directory`, made with no rights for others when missing; fails
// with a reason naming the file when others may open it (it must belong to the run's user
// or the directory's owner, with no rights for group or others). `checking`: nothing is
// made, the file is only opened for reading, and the handle may be empty (no lock file
// yet): a success says a run would take it.
Result<NativeFileHandle> OpenLockFile(const std::string& directory, bool checking = false);

// Takes `role`'s lock on the open lock file `file` of `directory` (as given: made absolute
// only for a message), waiting at most `wait_bound` (not at all for zero); held until the
// file is closed. Fails with kLockTimedOut after the wait, kLockHeld when there was none.
Result<void> TakeLock(const NativeFile& file, const std::string& directory, LockRole role,
                      std::chrono::milliseconds wait_bound);

}  // namespace quilbex::files
