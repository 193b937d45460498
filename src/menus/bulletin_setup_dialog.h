// The dialog that sets whether bulletin n is written, its sub-bulletins and its file name.
#pragma once

#include "config/config_record.h"
#include "console/console.h"

namespace quilbex::menus {

// n is the bulletin number 1 to 5. Edits Active, Contents and FileName of bulletin n in
// the in-memory record; nothing is written to disk.
void BulletinSetupDialog(config::ConfigRecord& config, console::Console& console, int bulletin);

}  // namespace quilbex::menus
