// The name the sysop starts Quilbex by.
#include "config/command_name.h"

namespace quilbex::config {

namespace {

// Holds one process-wide command name, "quilbex" until a program path replaces it, and builds the
// advice command from whatever name is stored at that moment.
std::string& StoredName() {
  static std::string name = "quilbex";
  return name;
}

bool EndsWithExe(std::string_view name) {
  // A name of just ".exe" is kept whole, so stripping never leaves nothing.
  if (name.size() <= 4) return false;
  std::string_view ending = name.substr(name.size() - 4);
  return ending == ".exe" || ending == ".EXE" || ending == ".Exe";
}

}  // namespace

void SetCommandName(std::string_view program_path) {
  std::size_t separator = program_path.find_last_of("/\\:");
  std::string_view name =
      separator == std::string_view::npos ? program_path : program_path.substr(separator + 1);
  if (EndsWithExe(name)) name.remove_suffix(4);
  // A path ending in a separator gives no name; the stored one stays.
  if (!name.empty()) StoredName() = std::string(name);
}

const std::string& CommandName() { return StoredName(); }

std::string ConfigurationCommand() { return CommandName() + " /C"; }

}  // namespace quilbex::config
