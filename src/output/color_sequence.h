// A DOS text attribute written as an ANSI colour sequence into a bulletin.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quilbex::output {

// ANSI foreground code by DOS colour number 0..7; the background code is 10 more.
extern const std::array<std::uint8_t, 8> AnsiColorMap;

// Appends ESC "[" intensity [";5"] ";" foreground ";" background "m" to `out`.
void WriteColorSequence(std::string& out, std::uint8_t attribute);

}  // namespace quilbex::output
