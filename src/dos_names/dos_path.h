// DOS file names (C:\BBS\DATA\USERS.DAT) mapped onto the host's file system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quilbex::dos_names {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> LookUpSystemEnvironment(const std::string& name);

// A drive letter X: maps to the directory in QUILBEX_DRIVE_X; backslashes and slashes
// separate components; the name's bytes are code page 437; each component that does not
// exist as written is matched case-insensitively (the exact name wins), and one that matches nothing keeps the
// name as written, so a new file takes the name the program gave it. ".." at the top of
// a drive stays at its top, as on DOS. A name without a drive is relative to the current
// directory. The path given is absolute (a relative drive directory too), so that every
// message names a file the sysop can find from anywhere. A DOS byte of 128 or more is
// spelt in UTF-8 (0x82 is é), but for an existing POSIX entry spelt in the raw bytes,
// which keeps them. Fails, with the reason, for an unmapped drive.
Result<std::string> ResolveDosPath(std::string_view dos_name,
                                   const EnvironmentLookup& environment = LookUpSystemEnvironment);

// A host path as the program's own code page 437 text, for its screens and messages: a
// UTF-8 path is read as UTF-8 (a character that code page 437 lacks becomes '?'), one
// spelt in the board's raw bytes stays as it is. So no message mixes two encodings. Its
// control bytes are shown as base::TextInMessage shows them.
std::string PathInMessage(const std::string& host_path);

// The name of the variable that maps drive `letter`, e.g. QUILBEX_DRIVE_C.
std::string DriveVariableName(char letter);

}  // namespace quilbex::dos_names
