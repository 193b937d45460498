// The dialog that sets how many users sub-bulletin k lists and its title.
#pragma once

#include "config/config_record.h"
#include "console/console.h"

namespace quilbex::menus {

// k is the sub-bulletin index 1 to 5 (A to E). Edits ListLength and Title of k in place.
void SubBulletinSetupDialog(config::ConfigRecord& config, console::Console& console, int sub_bulletin);

}  // namespace quilbex::menus
