// Code page 437, the character set of every screen and file of the board, and its
// translation to and from the Unicode text that a terminal shows and sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quilbex::console {

// The glyph of a code page 437 byte as the DOS screen shows it: 0x01 is the smiley,
// 0xDB the full block, 0x7F the house; 0x00 shows as a space.
char32_t Cp437CodePoint(std::uint8_t character);

// The same glyph as UTF-8 text.
std::string Cp437ToUtf8(std::uint8_t character);

// The code page 437 byte that shows `code_point`; none when no byte shows it. Control
// characters (U+0000..U+001F, U+007F) stand for the control byte of the same value.
std::optional<std::uint8_t> CodePointToCp437(char32_t code_point);

// UTF-8 encoding of one code point.
std::string EncodeUtf8(char32_t code_point);

}  // namespace quilbex::console
