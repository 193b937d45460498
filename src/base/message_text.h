// Text from the board (bulletin names, paths, settings values, user names) as it may stand
// in a message: a control byte never reaches a terminal as a command, nor does a newline
// in a value start a message line of its own.
#pragma once

#include <string>
#include <string_view>

namespace quilbex::base {

// `text` with each control byte and DEL shown as a caret and a character, as terminals
// echo them: NUL ^@, BEL ^G, LF ^J, ESC ^[, DEL ^?. Every other byte stays as it is (code
// page 437 text, or UTF-8 in a host path).
std::string TextInMessage(std::string_view text);

// The same for one byte, appended to `out`.
void AppendInMessage(std::string& out, char byte);

}  // namespace quilbex::base
