// The dialog that sets the host configuration path, the header style and the four colours.
#pragma once

#include <array>

#include "config/config_record.h"
#include "console/console.h"

namespace quilbex::menus {

// The role names shown in the colour prompts, in the order RANK, NAME, POINT, SCORE.
extern const std::array<const char*, 4> ColorRoleNames;

// Edits HostConfigPath, HeaderStyleNumber and the four colours in the in-memory record.
void GlobalSetupDialog(config::ConfigRecord& config, console::Console& console);

}  // namespace quilbex::menus
