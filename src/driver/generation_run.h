// The generation run: splash, host record, the five lists, the bulletins, the end.
#pragma once

#include "base/exit_code.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "config/config_record.h"
#include "console/console.h"
#include "history/history.h"
#include "process/local_date.h"

namespace quilbex::driver {

// The completion text over row 17 of the splash, blinking light blue.
inline constexpr char kCompletionText[] =
    "                           \xFE OutPut Completed \xFE      ";
constexpr std::uint8_t kCompletionAttribute = 137;
constexpr int kCompletionRow = 17;
constexpr int kFinalPauseMs = 2000;
// How long a run waits for another run in the same directory before it gives up: a run
// stuck for good must not make every later night's run hang behind it.
constexpr std::chrono::seconds kDirectoryLockWait{60};
// A failure stands where the completion text would, in light red.
constexpr std::uint8_t kFailureAttribute = 0x0C;

// What a run writes besides the bulletins.
struct RunOptions {
  // Where every active bulletin also goes as NAME.html and NAME.json (a path of this
  // machine); empty: no web pages, and nothing there is touched.
  std::string web_directory;
  // The instant the snapshot is taken, the periods count back from and the web files say
  // the lists were made; none: the host's clock.
  std::optional<process::LocalInstant> now;
};

// Returns the exit code: 0, or 2 when a stage failed (the message then stands on row 17,
// and goes to `errors` too when nobody sees the screen).
ExitCode RunGeneration(const config::ConfigRecord& config, console::Console& console,
                       std::ostream& errors, const RunOptions& options = {});

}  // namespace quilbex::driver
