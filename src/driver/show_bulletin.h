// quilbex --show: a bulletin's .ANS from disk on a UTF-8 terminal, in its colours, or the
// list of the active bulletins with their files and dates. It reads QUILBEX.CFG, the
// board's host file and the bulletin, and writes no file.
#pragma once

#include "base/exit_code.h"
#include "process/streams.h"

#include <ostream>
#include <string>
#include <string_view>

namespace quilbex::driver {

// The bytes of a .ANS bulletin as a UTF-8 terminal shows them: every glyph of code page
// 437 in Unicode, the colour sequences as they are, CR and LF as they are, the clear
// screen left out. Any other control byte or escape sequence shows as its glyph, so a
// name in a list cannot send the terminal a command.
// A terminal that shows code page 437 gets the bytes themselves; one that shows only
// ASCII gets each glyph's nearest ASCII character (a box's lines "-", "=" and "|", its
// corners "+", the blocks "#"). A control byte shows as "?" on either.
std::string AnsToTerminalText(std::string_view ans_bytes,
                              process::TextEncoding encoding = process::TextEncoding::kUtf8);

// Where --show writes: a terminal (what it shows and how wide it is), or a file or pipe,
// which get UTF-8.
struct ShowTerminal {
  bool is_terminal = false;
  process::TextEncoding encoding = process::TextEncoding::kUtf8;
  int columns = 80;
};

// `name` empty: the active bulletins, with their web files when quilbex.toml names a web
// directory; otherwise the bulletin of that file name (case does not matter, ".ANS" may
// follow). What is shown goes to `out` as `terminal` shows it; a message goes to `errors`
// as code page 437 text, as every message does; on a terminal, a note there says when it
// cannot show the glyphs or is narrower than a bulletin's lines. Returns the exit code: 0,
// or 2 with a message.
ExitCode ShowBulletins(const std::string& name, std::ostream& out, std::ostream& errors,
                       const ShowTerminal& terminal = {});

}  // namespace quilbex::driver
