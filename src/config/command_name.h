// The name the sysop starts Quilbex by, so that advice in messages names the command
// as it is typed here: quilbex on Linux, QUILBEX on DOS and Windows.
#pragma once

#include <string>
#include <string_view>

namespace quilbex::config {

// Takes the name from the program's path as it was started (argv[0]): its last part,
// without a ".exe" ending. An empty path keeps the name as it was.
void SetCommandName(std::string_view program_path);

// "quilbex" until SetCommandName gives another.
const std::string& CommandName();

// The command that opens configuration mode: "quilbex /C".
std::string ConfigurationCommand();

}  // namespace quilbex::config
