// Runs a shell command for a test and takes what it printed: tools the program is used
// with (tmux, cmake, man, systemd-analyze).
#pragma once

#include <string>

namespace quilbex::testing {

// `text` as one word for /bin/sh.
std::string ShellQuote(const std::string& text);

struct ShellRun {
  int exit_code = -1;  // -1 when the shell did not exit normally
  std::string output;  // standard output (add 2>&1 to the command for errors)
};
ShellRun RunShell(const std::string& command);

// Whether `program` is on PATH.
bool CommandAvailable(const std::string& program);

}  // namespace quilbex::testing
