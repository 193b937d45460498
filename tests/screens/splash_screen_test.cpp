// The splash: the fixed rows under the logo cell by cell, and the rules the logo keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "screens/screen_images.h"
#include "support/console_fixture.h"

namespace quilbex::screens {
namespace {

using console::Cell;

// Puts the splash on a screen and checks it in two ways. Rows 12 to 25 are compared with fixed
// text, apart from the credits on row 14, where only position, character range and attribute
// count. The logo above is held to rules instead of a copy: permitted glyphs and colours, letter
// spacing and height, closed edges and shading. The rules about single letters rely on
// FindLetterSpans, which finds the letters by the empty columns between them.
constexpr std::uint8_t kSpace = ' ';
constexpr std::uint8_t kLowerHalf = 0xDC;  // ▄
constexpr std::uint8_t kUpperHalf = 0xDF;  // ▀
constexpr std::uint8_t kFullBlock = 0xDB;  // █
constexpr std::uint8_t kLightShade = 0xB0;   // ░
constexpr std::uint8_t kMediumShade = 0xB1;  // ▒
constexpr std::uint8_t kDarkShade = 0xB2;    // ▓
constexpr int kLogoRows = 11;

// Each call gives a new screen, so the tests share no state.
console::Screen SplashOnScreen() {
  console::Screen screen;
  screen.PutImage(SplashScreen());
  return screen;
}

// The full block is not a shade here. The edge rule lets it border a letter's body like the half
// blocks.
bool IsShade(std::uint8_t character) {
  return character == kLightShade || character == kMediumShade || character == kDarkShade;
}

TEST(SplashScreen, RowsUnderTheLogoAreAsDrawn) {
  struct Segment {
    int row;
    int first_column;
    int last_column;
    std::string text;  // code page 437
    std::uint8_t attribute;
  };
  const std::string rule(80, '\xC4');
  const std::vector<Segment> segments = {
      {12, 1, 80, rule, 0x08},
      {13, 3, 78, "Quilbex version 1.0 - A Multiple Bulletin Generator for Renegade BBS Systems",
       0x03},
      {15, 1, 80, rule, 0x08},
      {17, 26, 51, "\xFE Processing Please Wait \xFE", 0x89},
  };
  Cell expected[console::kRows + 1][console::kColumns + 1];
  // Blank cells of the splash are 0x0F, so a space with another attribute fails even though it
  // shows no glyph. Index 0 is unused because rows and columns count from 1.
  for (auto& row : expected) {
    for (Cell& cell : row) cell = Cell{kSpace, 0x0F};
  }
  for (const Segment& segment : segments) {
    // The table must agree with itself before it is used: columns 26 to 51 on row 17 need 51 - 26
    // + 1 = 26 characters, the two square glyphs included.
    ASSERT_EQ(segment.last_column - segment.first_column + 1, static_cast<int>(segment.text.size()));
    for (std::size_t i = 0; i < segment.text.size(); ++i) {
      expected[segment.row][segment.first_column + static_cast<int>(i)] =
          Cell{static_cast<std::uint8_t>(segment.text[i]), segment.attribute};
    }
  }

  console::Screen screen = SplashOnScreen();
  // The expected array is blank on the logo rows too, so the comparison must not start above row
  // 12.
  for (int row = 12; row <= console::kRows; ++row) {
    if (row == 14) continue;  // the credits line, below
    for (int column = 1; column <= console::kColumns; ++column) {
      EXPECT_EQ(screen.At(column, row), expected[row][column]) << "row " << row << " column " << column;
    }
  }
}

TEST(SplashScreen, CreditsLineIsCentredCyanText) {
  console::Screen screen = SplashOnScreen();
  // Columns count from 1, so 0 can mean that no text has been found yet.
  int first = 0;
  int last = 0;
  for (int column = 1; column <= console::kColumns; ++column) {
    Cell cell = screen.At(column, 14);
    if (cell.character != kSpace) {
      if (first == 0) first = column;
      last = column;
    }
    EXPECT_TRUE(cell.character >= 0x20 && cell.character < 0x7F) << "column " << column;
  }
  ASSERT_NE(first, 0) << "row 14 holds no credits";
  for (int column = 1; column <= console::kColumns; ++column) {
    // Spaces between the first and last character belong to the text and must be 0x03 as well.
    // Only the margins keep 0x0F.
    std::uint8_t want = (column >= first && column <= last) ? 0x03 : 0x0F;
    EXPECT_EQ(screen.At(column, 14).attribute, want) << "column " << column;
  }
  int left_margin = first - 1;
  int right_margin = console::kColumns - last;
  // A difference of one is allowed because an odd number of free columns cannot be split evenly:
  // 75 characters leave 5, which gives margins of 2 and 3.
  EXPECT_LE(std::abs(left_margin - right_margin), 1) << quilbex::testing::ScreenText(screen, 14, 1, 80);
}

// Ties each glyph to the attributes it may have, so a right shape in a wrong colour fails too.
// Only the full block may have either of two.
TEST(SplashScreen, LogoUsesOnlyItsSixGlyphsInTheirAttributes) {
  console::Screen screen = SplashOnScreen();
  for (int row = 1; row <= kLogoRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
      Cell cell = screen.At(column, row);
      if (cell.character == kSpace || cell.character == kLowerHalf) {
        EXPECT_EQ(cell.attribute, 0x0F);
      } else if (cell.character == kUpperHalf) {
        EXPECT_EQ(cell.attribute, 0x08);
      } else if (cell.character == kFullBlock) {
        EXPECT_TRUE(cell.attribute == 0x0F || cell.attribute == 0x08) << int{cell.attribute};
      } else if (IsShade(cell.character)) {
        EXPECT_EQ(cell.attribute, 0x78);
      } else {
        ADD_FAILURE() << "glyph " << int{cell.character} << " is not a logo glyph";
      }
      // This comes on top of the glyph rules above, which would still let a shade or a full block
      // through on the last logo row.
      if (row == kLogoRows) {
        EXPECT_TRUE(cell == (Cell{kSpace, 0x0F}) || cell == (Cell{kUpperHalf, 0x08}))
            << "row 11 is the letters' bottom edge only";
      }
    }
  }
}

// The columns of each letter: runs of columns that hold something on rows 1 to 11.
struct LetterSpan {
  int first_column;
  int last_column;
};

// Goes through the columns from left to right. A filled column after an empty one opens a span,
// each further filled column extends it, and an empty one ends it: with columns 1 to 3 and 5 to 6
// filled, the spans are 1-3 and 5-6. Letters without an empty column between them would merge into
// one span, and a letter with an empty column inside would split into two.
std::vector<LetterSpan> FindLetterSpans(const console::Screen& screen) {
  std::vector<LetterSpan> spans;
  bool inside = false;
  for (int column = 1; column <= console::kColumns; ++column) {
    bool filled = false;
    for (int row = 1; row <= kLogoRows; ++row) filled |= screen.At(column, row).character != kSpace;
    // Must come before the next line, which needs a span to extend. In the first column of a
    // letter both lines run, and the span starts one column wide.
    if (filled && !inside) spans.push_back({column, column});
    if (filled) spans.back().last_column = column;
    inside = filled;
  }
  return spans;
}

TEST(SplashScreen, SevenLettersFillColumns1To80PartedByOneColumn) {
  console::Screen screen = SplashOnScreen();
  std::vector<LetterSpan> spans = FindLetterSpans(screen);
  // Stops the test on a wrong count, since front and back below need at least one span.
  ASSERT_EQ(spans.size(), 7u);
  EXPECT_EQ(spans.front().first_column, 1);
  EXPECT_EQ(spans.back().last_column, 80);
  for (std::size_t i = 1; i < spans.size(); ++i) {
    // One empty column between letters means a step of two: after a letter that ends in column 12,
    // the next starts in column 14.
    EXPECT_EQ(spans[i].first_column, spans[i - 1].last_column + 2) << "gap before letter " << i + 1;
  }
}

TEST(SplashScreen, TallLettersStartOnRow1ShortOnesOnRow4) {
  // Q u i l b e x: Q, i (with its dot), l and b are tall.
  const int top_rows[] = {1, 4, 1, 1, 1, 4, 4};
  console::Screen screen = SplashOnScreen();
  std::vector<LetterSpan> spans = FindLetterSpans(screen);
  // Also keeps the index into top_rows, which has seven entries, within bounds.
  ASSERT_EQ(spans.size(), 7u);
  for (std::size_t letter = 0; letter < spans.size(); ++letter) {
    SCOPED_TRACE("letter " + std::to_string(letter + 1));
    int top = 0;
    bool bottom_edge = false;
    for (int column = spans[letter].first_column; column <= spans[letter].last_column; ++column) {
      for (int row = kLogoRows; row >= 1; --row) {
        // Keeps the smallest filled row over all columns of the letter, with 0 for none found yet.
        // The dot counts as part of the i, which is why that letter starts on row 1.
        if (screen.At(column, row).character != kSpace) top = (top == 0 || row < top) ? row : top;
      }
      // One upper half block anywhere along row 11 is enough for the letter to stand on it.
      bottom_edge |= screen.At(column, kLogoRows).character == kUpperHalf;
    }
    EXPECT_EQ(top, top_rows[letter]);
    EXPECT_TRUE(bottom_edge) << "the letter does not stand on row 11";
  }
}

TEST(SplashScreen, LetterBodiesAreClosedByEdges) {
  // A shaded cell never touches an empty one: every body has its edges and shadow round it.
  console::Screen screen = SplashOnScreen();
  for (int row = 1; row <= kLogoRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      if (!IsShade(screen.At(column, row).character)) continue;
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
      // These four checks come before the neighbours are read, so the reads stay within columns 1
      // to 80 and rows 1 to 11. They also state a rule: no body reaches the border of the logo.
      ASSERT_GT(column, 1);
      ASSERT_LT(column, console::kColumns);
      ASSERT_GT(row, 1);
      ASSERT_LT(row, kLogoRows);
      // Only the four direct neighbours count. A diagonal one may be empty.
      EXPECT_NE(screen.At(column - 1, row).character, kSpace);
      EXPECT_NE(screen.At(column + 1, row).character, kSpace);
      EXPECT_NE(screen.At(column, row - 1).character, kSpace);
      EXPECT_NE(screen.At(column, row + 1).character, kSpace);
    }
  }
}

// Finds the first and last row of each letter that hold a shade and checks just those two. The top
// row may be light or medium, the bottom row medium or dark, and the rows between are left open.
TEST(SplashScreen, LetterBodiesAreLightAtTheTopAndDarkAtTheBottom) {
  console::Screen screen = SplashOnScreen();
  std::vector<LetterSpan> spans = FindLetterSpans(screen);
  for (std::size_t letter = 0; letter < spans.size(); ++letter) {
    SCOPED_TRACE("letter " + std::to_string(letter + 1));
    int top = 0;
    int bottom = 0;
    for (int row = 1; row <= kLogoRows; ++row) {
      for (int column = spans[letter].first_column; column <= spans[letter].last_column; ++column) {
        if (!IsShade(screen.At(column, row).character)) continue;
        // Rows are visited from top to bottom, so the first shade found fixes the top and the
        // latest one moves the bottom down.
        if (top == 0) top = row;
        bottom = row;
      }
    }
    // Without a body both rows would still be 0, which is not a row of the screen.
    ASSERT_NE(top, 0) << "the letter has no body";
    for (int column = spans[letter].first_column; column <= spans[letter].last_column; ++column) {
      EXPECT_NE(screen.At(column, top).character, kDarkShade) << "top row, column " << column;
      EXPECT_NE(screen.At(column, bottom).character, kLightShade) << "bottom row, column " << column;
    }
  }
}

}  // namespace
}  // namespace quilbex::screens
