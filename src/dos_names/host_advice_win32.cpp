// The Windows side of host_advice.h: drive letters are real, and a job's directory is the
// Task Scheduler's "Start in".
#include "dos_names/host_advice.h"

namespace quilbex::dos_names {

std::string StartInDirectoryAdvice(const std::string& command) {
  return "Task Scheduler: DIRECTORY in the \"Start in\" field of the task's action; a batch "
         "file: cd /d DIRECTORY before " + command;
}

std::string ShortPathAdvice() {
  // A subst drive lives in the logon session that made it: the task must make its own.
  return "start the run in the board's directory and enter a relative path "
         "(.\\RENEGADE.DAT), or give the long directory a drive of its own (subst R: "
         "C:\\LONG\\PATH, in the task's batch file before the run) and enter R:\\RENEGADE.DAT";
}

std::string UnsetDriveMeaning(const std::string& variable_name) {
  return variable_name + " is not set, so the drive itself is used";
}

std::string DriveLettersHelp() {
  return "Paths are the board's own (C:\\RG\\RENEGADE.DAT); paths without a drive are\n"
         "relative to the current directory. QUILBEX_DRIVE_C=D:\\COPY makes drive C:\n"
         "mean D:\\COPY, for a board copied elsewhere.\n";
}

}  // namespace quilbex::dos_names
