// What resolving a DOS name needs from the host's file system: one side per platform
// (dos_path_posix.cpp, dos_path_win32.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos_names/dos_path.h"

namespace quilbex::dos_names {

// `directory` made absolute against the current directory (as it is when that is gone).
std::string AbsoluteDirectory(const std::string& directory);

// The separator the host's paths are joined with.
char NativeSeparator();

// The spellings a DOS name component may have on the host, the one a new entry takes
// first: its UTF-8 form, and on POSIX also the raw bytes that older emulators stored.
std::vector<std::string> HostSpellings(std::string_view dos_component);

// Something stands at `path` (a link counts, whether or not it leads anywhere).
bool EntryExists(const std::string& path);

// The entry of `directory` ("" is the current one) that matches `name` ignoring case;
// the first in sorted order when several do, so the choice does not depend on the
// directory's order.
std::optional<std::string> FindEntryIgnoringCase(const std::string& directory,
                                                 std::string_view name);

// A name whose drive is not mapped by its variable, or that has no drive: the host's own
// answer, or nothing when the name is resolved component by component from `base`
// (set here; left empty for the current directory).
std::optional<Result<std::string>> ResolveUnmappedName(std::string_view dos_name, bool has_drive,
                                                       std::string& base);

}  // namespace quilbex::dos_names
