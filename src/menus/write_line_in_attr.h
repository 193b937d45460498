// The line writer with which the menus draw their fixed lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace quilbex::menus {

// Makes `attribute` current, writes `text` and ends the line with CR LF; the attribute
// stays in force afterwards.
void WriteLineInAttr(console::Console& console, std::string_view text, std::uint8_t attribute);

}  // namespace quilbex::menus
