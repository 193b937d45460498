// The screen a caller's ANSI terminal shows for a bulletin: every cell's code page 437
// character and the attribute it stands in, as the web page draws it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quilbex::output {

constexpr int kScreenColumns = 80;
// What a terminal shows before any colour is set, and after ESC "[0m".
constexpr std::uint8_t kPlainAttribute = 0x07;

struct ScreenCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kPlainAttribute;
};

// The cells written on one row, from column 1 on; at most 80.
using ScreenRow = std::vector<ScreenCell>;

// Lays out a bulletin's .ANS bytes as a caller's terminal does: CR to column 1, LF one
// row down in the same column, a wrap after column 80, BEL silent, ESC "[2J" a fresh
// screen, and the colour sequences (ESC "[" ... "m") changing the attribute as a terminal
// does: "0" resets, "1" brightens, "5" blinks, 30-37 and 40-47 set the colours, so a
// sequence without "0" keeps the blink of the one before. Other sequences move nothing.
// The screen grows downwards as far as the bulletin goes (no row scrolls away), and ends
// with its last row that shows something.
std::vector<ScreenRow> PaintCallerScreen(std::string_view ans_bytes);

}  // namespace quilbex::output
