// The program: load or create the configuration, decide the mode, run it.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"

namespace quilbex::driver {

inline constexpr char kOptionNotRecognized[] =
    "Option NOT recognized - Type 'QUILBEX /?' for some help!\n\r\n";
// The message's text, without the line ends after it.
inline constexpr std::size_t kOptionLineLength = sizeof kOptionNotRecognized - 1 - 3;

// The exit code: 0 done, 1 unrecognised option, 2 a file problem or no usable terminal,
// 255 a user break.
int RunProgram(const std::vector<std::string>& arguments, console::Console& console,
               std::ostream& out, std::ostream& errors);

// What /?, /H and --help print.
std::string UsageText();

// What --version prints: "Quilbex <version>".
std::string VersionText();

}  // namespace quilbex::driver
