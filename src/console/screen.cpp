// The 80x25 DOS text screen model.
#include "console/screen.h"

#include <algorithm>

#include "console/keyboard.h"

namespace quilbex::console {

namespace {
using control::kBell;
using control::kCarriageReturn;
using control::kLineFeed;

// Cells lie row by row: (1, 1) is index 0 and (80, 25) is 24 * 80 + 79 = 1999. Nothing is checked
// here, so callers must pass positions on the screen.
std::size_t IndexOf(int column, int row) {
  return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
}
}  // namespace

Screen::Screen() { cells_.fill(Cell{' ', 0x07}); }

void Screen::Clear() {
  cells_.fill(Cell{' ', attribute_});
  column_ = 1;
  row_ = 1;
}

void Screen::MoveTo(int column, int row) {
  // PutGlyph indexes with the cursor unchecked, so it must never leave the screen.
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
}

void Screen::Write(std::string_view text) {
  for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void Screen::WriteChar(std::uint8_t character) {
  switch (character) {
    case kCarriageReturn:
      column_ = 1;
      return;
    case kLineFeed:
      if (row_ == kRows) {
        ScrollUp();
      } else {
        ++row_;
      }
      return;
    case kBell:
      ++bells_;
      return;
    default:
      break;
  }
  PutGlyph(character);
}

void Screen::WriteGlyphs(std::string_view text) {
  for (char c : text) PutGlyph(static_cast<std::uint8_t>(c));
}

void Screen::PutGlyph(std::uint8_t character) {
  cells_[IndexOf(column_, row_)] = Cell{character, attribute_};
  // The wrap happens at once, not at the next glyph: one put at column 80 of row 25 scrolls
  // immediately and leaves the cursor at column 1 of row 25.
  if (++column_ > kColumns) {
    column_ = 1;
    if (row_ == kRows) {
      ScrollUp();
    } else {
      ++row_;
    }
  }
}

void Screen::ScrollUp() {
  // The ranges overlap, but a forward copy works because the destination starts before the source.
  // Row 1 is lost.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', attribute_});
}

void Screen::PutImage(const ScreenImage& image) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    // The last cell, 1999, takes bytes 3998 and 3999.
    cells_[i] = Cell{image[2 * i], image[2 * i + 1]};
  }
}

Cell Screen::At(int column, int row) const { return cells_[IndexOf(column, row)]; }

void Screen::Put(int column, int row, Cell cell) { cells_[IndexOf(column, row)] = cell; }

}  // namespace quilbex::console
