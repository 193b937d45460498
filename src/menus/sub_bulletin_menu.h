// The sub-bulletin menu: list lengths and titles of A to E, and their setup dialogs.
#pragma once

#include "config/config_record.h"
#include "console/console.h"

namespace quilbex::menus {

// Entered from the main menu by S; returns to it on Q.
void RunSubBulletinMenu(config::ConfigRecord& config, console::Console& console);

}  // namespace quilbex::menus
