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

// What a piece of a bulletin's .ANS bytes paints, from column 1 of a fresh row in the
// plain attribute, as a caller's terminal lays it out: CR to column 1, LF one row down in
// the same column, a wrap after column 80, BEL silent, ESC "[2J" a fresh screen, and the
// colour sequences (ESC "[" ... "m") changing the attribute as a terminal does: "0"
// resets, "1" brightens, "5" blinks, 30-37 and 40-47 set the colours, so a sequence
// without "0" keeps the blink of the one before. Other sequences move nothing. The rows
// grow downwards as far as the bytes go (no row scrolls away).
struct PaintedText {
  // Every row down to the one the last line end leads to.
  std::vector<ScreenRow> rows;
  // The bytes cleared the screen (a name can hold ESC "[2J"): nothing painted before them
  // stays.
  bool clears = false;
};

// Paints `bytes`. Each list's text is painted once: it ends at column 1 in the plain
// attribute (its last line is ESC "[0m"), so the next list starts as on a fresh row.
PaintedText PaintText(std::string_view bytes);

// The caller's screen of pieces painted one after the other, each starting where the one
// before ended (column 1, the plain attribute): it ends with its last row that shows
// something.
std::vector<ScreenRow> JoinPainted(const std::vector<const PaintedText*>& pieces);

}  // namespace quilbex::output
