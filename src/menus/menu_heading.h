// The heading both configuration menus start with: a framed title and the column heads.
#pragma once

#include <string_view>

#include "console/console.h"

namespace quilbex::menus {

// Clears the screen, then writes rows 1 to 6: a bar of "▄" as long as the title, the title,
// a bar of "▀", an empty row, the column heads and their separator line.
void DrawMenuHeading(console::Console& console, std::string_view title,
                     std::string_view column_heads, std::string_view separator);

}  // namespace quilbex::menus
