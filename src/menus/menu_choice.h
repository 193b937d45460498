// The key loop that both configuration menus end with.
#pragma once

#include <string_view>

#include "console/console.h"

namespace quilbex::menus {

// Writes "Enter your choice » " at column 1 of `prompt_row` and reads keys until one of
// `valid_keys` comes (compared upper-cased); any other key is ignored without a sound, and
// a function or cursor key counts as its two reads, 0 and then its scan code. The chosen
// key is echoed upper-cased after the prompt and returned.
char ReadMenuChoice(console::Console& console, int prompt_row, std::string_view valid_keys);

}  // namespace quilbex::menus
