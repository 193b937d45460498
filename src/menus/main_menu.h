// Configuration mode: the main menu, the only way in and out of it.
#pragma once

#include "base/exit_code.h"

#include "config/config_record.h"
#include "console/console.h"

namespace quilbex::menus {

// Runs configuration mode until Q, which saves QUILBEX.CFG, clears the screen and gives
// the exit code (0, or 2 when the file could not be written: the reason is then shown on
// the cleared screen).
ExitCode RunMainMenu(config::ConfigRecord& config, console::Console& console);

}  // namespace quilbex::menus
