// Typed input on the text console: one edited line, and a number taken from typed lines.
// Written once on top of the keyboard and the screen model, so tests and the real
// terminal run the same code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace quilbex::console {

constexpr std::size_t kMaxTypedLineLength = 126;

// Reads one typed line, echoed in the current attribute. Backspace (8) erases the last
// character, Escape (27) the whole line; characters past 126 are ignored; a key without a
// character (0 and its scan code) and other control keys (Tab, Ctrl-A, ...) are ignored.
// Enter (13) echoes CR LF and is not part of the line.
std::string ReadTypedLine(Console& console);

// The value of one number token: an optional "+" or "-", then decimal digits below 2^31
// or "$" and hexadecimal digits that fit in 32 bits. Nothing for anything else.
std::optional<std::int64_t> ParseNumberToken(std::string_view token);

// The byte a number field stores: the low 8 bits of the value (256 gives 0, -1 gives 255).
std::uint8_t LowByte(std::int64_t value);

// Whether a typed value is an answer the prompt takes; by default every number is.
using NumberCheck = std::function<bool(std::int64_t)>;

// Asks for a number again in a way of the caller's own; by default the prompt is written
// again on the next row.
using AskAgain = std::function<void()>;

// Reads a number. The caller has written `prompt` in `prompt_attribute` and set the input
// attribute. The line is typed as for ReadTypedLine, except that control keys stay in it
// (each echoed as a blank): typed lines holding only characters of code 32 or less are
// skipped (Enter on an empty line moves to the next row and the prompt goes on waiting);
// the token runs up to the next such character, Tab and Ctrl-A included, and the rest of
// the line is discarded. A token that is not a
// number, or a value that `check` refuses, writes the prompt again on the next row and
// waits for a new answer, so a slip never leaves the console unusable. With `ask_again`,
// that is called instead, after an empty line too, so the screen above stays as it is.
std::int64_t ReadNumber(Console& console, std::string_view prompt,
                        std::uint8_t prompt_attribute, const NumberCheck& check = {},
                        const AskAgain& ask_again = {});

}  // namespace quilbex::console
