// What the program tells whoever started it (a scheduler, a script, the sysop's shell)
// when it ends.
#pragma once

namespace quilbex {

enum class ExitCode : int {
  kDone = 0,
  kOptionNotRecognized = 1,
  kFailed = 2,   // a file could not be read or written (the message names it), no terminal
  kBreak = 255,  // Ctrl-C or Ctrl-Break: unsaved changes are lost
};

// A run ended by a terminating signal: 128 plus its number, as shells report it.
constexpr int ExitCodeOfSignal(int signal_number) { return 128 + signal_number; }

constexpr int ProcessExitCode(ExitCode code) { return static_cast<int>(code); }

}  // namespace quilbex
