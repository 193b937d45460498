// The heading both configuration menus start with.
#include "menus/menu_heading.h"

#include <string>

#include "menus/console_style.h"
#include "menus/write_line_in_attr.h"

namespace quilbex::menus {

void DrawMenuHeading(console::Console& console, std::string_view title,
                     std::string_view column_heads, std::string_view separator) {
  console.Clear();
  WriteLineInAttr(console, std::string(title.size(), kLowerHalfBlock), kUpperBarAttribute);
  WriteLineInAttr(console, title, kTitleAttribute);
  WriteLineInAttr(console, std::string(title.size(), kUpperHalfBlock), kLowerBarAttribute);
  // Row 4 is only a line end, in the lower bar's attribute still in force.
  console.Write("\r\n");
  WriteLineInAttr(console, column_heads, kPromptAttribute);
  WriteLineInAttr(console, separator, kPromptAttribute);
}

}  // namespace quilbex::menus
