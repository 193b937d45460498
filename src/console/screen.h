// The 80x25 DOS text screen model: cells of code page 437 characters and attributes,
// a cursor and a current attribute. It is the truth that tests read and terminals mirror.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilbex::console {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::size_t kScreenImageBytes = 4000;

// A whole screen as the colour text screen's memory holds it: character then attribute,
// cell by cell, rows top to bottom.
using ScreenImage = std::array<std::uint8_t, kScreenImageBytes>;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  // Blanks in the current attribute, cursor to column 1, row 1.
  void Clear();
  // Column and row count from 1; values outside the screen are clamped onto it.
  void MoveTo(int column, int row);
  void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t Attribute() const { return attribute_; }

  // CR to column 1, LF one row down in the same column, BEL beeps without moving;
  // any other byte is put at the cursor, wrapping after column 80, scrolling below row 25.
  void Write(std::string_view text);
  void WriteChar(std::uint8_t character);
  // Text from QUILBEX.CFG (a bulletin's file name, a list's title): every byte is put at
  // the cursor as its glyph, CR, LF and BEL too, so a damaged name neither rings nor
  // moves the rows drawn after it.
  void WriteGlyphs(std::string_view text);

  // Sets all 2000 cells from the image; cursor and current attribute stay as they were.
  void PutImage(const ScreenImage& image);

  Cell At(int column, int row) const;
  void Put(int column, int row, Cell cell);
  int Column() const { return column_; }
  int Row() const { return row_; }


  // Bells written so far; a presenter sounds those it has not sounded yet.
  int BellCount() const { return bells_; }

 private:
  void ScrollUp();
  void PutGlyph(std::uint8_t character);

  std::array<Cell, kColumns * kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attribute_ = 0x07;
  int bells_ = 0;
};

}  // namespace quilbex::console
