// Upper-casing of typed text, as the bulletin and global setup dialogs store it.
#pragma once

#include <string>
#include <string_view>

namespace quilbex::menus {

// Only "a" to "z" change; code page 437 letters above 127 and the length stay as they are.
std::string UpperCase(std::string_view text);

// One key, upper-cased the same way.
char UpperCaseKey(char key);

}  // namespace quilbex::menus
