// Advice in messages that names the host's own tools, so that a sysop on Windows reads of
// the Task Scheduler and subst, one on Linux of cron, systemd and the drive variables.
#pragma once

#include <string>

namespace quilbex::dos_names {

// How a nightly job is started in the board's directory, where names without a drive
// resolve: "cron: cd DIRECTORY && quilbex; systemd: WorkingDirectory=DIRECTORY".
std::string StartInDirectoryAdvice(const std::string& command);

// How a board path too long for its field in QUILBEX.CFG is kept short, as the end of a
// sentence: "map a drive to ... and enter C:\RENEGADE\RENEGADE.DAT, which keeps ...".
std::string ShortPathAdvice();

// What it means for a name on a drive that the variable `variable_name` is not set.
std::string UnsetDriveMeaning(const std::string& variable_name);

// The usage text's lines on drive letters, each ending in a newline.
std::string DriveLettersHelp();

}  // namespace quilbex::dos_names
