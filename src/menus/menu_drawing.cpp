// How configuration mode draws its fixed lines and its menus' heading.
#include "menus/menu_drawing.h"

#include <string>

namespace quilbex::menus {

void WriteLineInAttr(console::Console& console, std::string_view text, std::uint8_t attribute) {
  console.SetAttribute(attribute);
  console.Write(text);
  console.Write("\r\n");
}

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
