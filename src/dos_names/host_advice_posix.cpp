// The POSIX side of host_advice.h: drive letters mean nothing without their variables.
#include "dos_names/host_advice.h"

namespace quilbex::dos_names {

// Builds message fragments from fixed text and the caller's command or variable name, without
// looking at the environment.
std::string StartInDirectoryAdvice(const std::string& command) {
  return "cron: cd DIRECTORY && " + command + "; systemd: WorkingDirectory=DIRECTORY";
}

std::string ShortPathAdvice() {
  return "map a drive to the directory that holds the board's RENEGADE directory "
         "(QUILBEX_DRIVE_C=/long/linux/path) and enter C:\\RENEGADE\\RENEGADE.DAT, which "
         "keeps the path short";
}

std::string UnsetDriveMeaning(const std::string& variable_name) {
  // The bare fact is enough here, since ResolveUnmappedName fails for such a drive.
  return variable_name + " is not set";
}

std::string DriveLettersHelp() {
  // The last line ends in a newline too, so more usage text can follow directly.
  return "DOS drive letters in paths map to directories through environment variables:\n"
         "QUILBEX_DRIVE_C=/srv/bbs makes C:\\RENEGADE\\RENEGADE.DAT mean\n"
         "/srv/bbs/RENEGADE/RENEGADE.DAT (names match without regard to case). Paths\n"
         "without a drive are relative to the current directory.\n";
}

}  // namespace quilbex::dos_names
