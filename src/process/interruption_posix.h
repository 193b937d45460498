// What the POSIX sides of interruption.h and of the terminal share: the signals that end
// a run early.
#pragma once

#include <signal.h>

namespace quilbex::process {

// Each one removes the run's temporary files, restores the terminal and is reported by
// name; the process then ends with 128 plus its number.
inline constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace quilbex::process
