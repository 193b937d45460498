// quilbex --show: a bulletin's .ANS from disk on a UTF-8 terminal, in its colours, or the
// list of the active bulletins with their files and dates. It reads QUILBEX.CFG, the
// board's host file and the bulletin, and writes no file.
#pragma once

#include "base/exit_code.h"

#include <ostream>
#include <string>
#include <string_view>

namespace quilbex::driver {

// The bytes of a .ANS bulletin as a UTF-8 terminal shows them: every glyph of code page
// 437 in Unicode, the colour sequences as they are, CR and LF as they are, the clear
// screen left out. Any other control byte or escape sequence shows as its glyph, so a
// name in a list cannot send the terminal a command.
std::string AnsToTerminalText(std::string_view ans_bytes);

// `name` empty: the active bulletins; otherwise the bulletin of that file name (case
// does not matter, ".ANS" may follow). What is shown goes to `out` in UTF-8; a message
// goes to `errors` as code page 437 text, as every message does. Returns the exit code:
// 0, or 2 with a message.
ExitCode ShowBulletins(const std::string& name, std::ostream& out, std::ostream& errors);

}  // namespace quilbex::driver
