// The line writer with which the menus draw their fixed lines.
#include "menus/write_line_in_attr.h"

namespace quilbex::menus {

void WriteLineInAttr(console::Console& console, std::string_view text, std::uint8_t attribute) {
  console.SetAttribute(attribute);
  console.Write(text);
  console.Write("\r\n");
}

}  // namespace quilbex::menus
