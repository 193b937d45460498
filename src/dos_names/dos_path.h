// DOS file names (C:\BBS\DATA\USERS.DAT) mapped onto the POSIX file system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quilbex::console {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> LookUpSystemEnvironment(const std::string& name);

struct ResolvedPath {
  bool ok = true;
  std::string path;    // the absolute POSIX path to use
  std::string reason;  // why not, when !ok (an unmapped drive)
};

// A drive letter X: maps to the directory in QUILBEX_DRIVE_X; backslashes and slashes
// separate components; each component that does not exist as written is matched
// case-insensitively (the exact name wins), and one that matches nothing keeps the
// name as written, so a new file takes the name the program gave it. ".." at the top of
// a drive stays at its top, as on DOS. A name without a drive is relative to the current
// directory. The path given is absolute (a relative drive directory too), so that every
// message names a file the sysop can find from anywhere.
ResolvedPath ResolveDosPath(std::string_view dos_name,
                            const EnvironmentLookup& environment = LookUpSystemEnvironment);

// The name of the variable that maps drive `letter`, e.g. QUILBEX_DRIVE_C.
std::string DriveVariableName(char letter);

}  // namespace quilbex::console
