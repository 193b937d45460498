// The screen a caller's terminal shows for a bulletin's bytes.
#include "output/caller_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "output/color_sequence.h"
#include "support/caller_screens.h"

namespace quilbex::output {
namespace {

// The characters of a row as text.
std::string Text(const ScreenRow& row) {
  std::string text;
  // Only the character bytes are taken, so the layout cases compare positions and glyphs whatever
  // the colours; a cell holding a space counts as a character.
  for (const ScreenCell& cell : row) text += static_cast<char>(cell.character);
  return text;
}

std::string Color(std::uint8_t attribute) {
  std::string sequence;
  output::WriteColorSequence(sequence, attribute);
  return sequence;
}

// One input and the rows expected of it, from the top. An empty string is a row without cells,
// which still counts when a later row holds something.
struct LayoutCase {
  const char* name;
  std::string ans;
  std::vector<std::string> rows;
};

TEST(CallerScreen, LaysOutTextAsATerminalDoes) {
  const LayoutCase cases[] = {
      {"plain lines", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"clear screen first", "\x1b[2Jab", {"ab"}},
      {"clear screen drops what came before", "xx\r\nyy\x1b[2Jab", {"ab"}},
      {"lone LF keeps the column", "ab\ncd", {"ab", "  cd"}},
      {"header box's LF CR LF leaves an empty row", "box\n\r\nline\r\n", {"box", "", "line"}},
      {"CR returns to column 1", "abc\rX", {"Xbc"}},
      {"wraps after column 80", std::string(81, 'x'), {std::string(80, 'x'), "x"}},
      {"bell is silent", "a\ab", {"ab"}},
      {"colour sequences take no cell", Color(0x1F) + "a" + Color(7) + "b", {"ab"}},
      {"other sequences take no cell", "a\x1b[Kb\x1b[1;1Hc", {"abc"}},
      {"an unfinished sequence shows nothing", "a\x1b[12\xC4" "b", {"a\xC4" "b"}},
      {"ESC without [ is a glyph", "a\x1b" "b", {"a\x1b" "b"}},
      {"empty rows at the bottom show nothing", "a\r\n\x1b[0m\r\n\r\n", {"a"}},
      {"only the clear screen", "\x1b[2J", {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScreenRow> screen = testing::PaintCallerScreen(c.ans);
    // Fatal on a mismatch, because the loop below indexes c.rows with the screen's row numbers.
    ASSERT_EQ(screen.size(), c.rows.size());
    for (std::size_t row = 0; row < screen.size(); ++row) {
      std::string text = Text(screen[row]);
      // Cells skipped by a lone LF are blanks.
      EXPECT_EQ(text, c.rows[row]) << "row " << row + 1;
    }
  }
}

// The reset comes first because a colour sequence can switch intensity and blink on but does not
// always switch them off. From a reset, all 256 values must come back unchanged: 0x89 is written
// as 1;5;34;40 and reads back as 8 + 0x80 + 1.
TEST(CallerScreen, EveryAttributeAfterAResetIsItsOwnCellAttribute) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    SCOPED_TRACE(attribute);
    std::vector<ScreenRow> screen =
        testing::PaintCallerScreen("\x1b[0m" + Color(static_cast<std::uint8_t>(attribute)) + "X");
    ASSERT_EQ(screen.size(), 1u);
    ASSERT_EQ(screen[0].size(), 1u);
    EXPECT_EQ(screen[0][0].attribute, attribute);
  }
}

struct RenditionCase {
  const char* name;
  std::string ans;
  std::uint8_t attribute;  // of the last cell
};

// A sequence beginning with 0 clears intensity and blink, while one beginning with 1 leaves them.
// Colour 0x89 turns blink on; 0x0F is 1;37;40, without a 0, so the next cell is 0x8F, but 0x07 is
// 0;37;40 and gives plain 0x07. Likewise ESC [34m after 0x0F changes only the foreground, to 1,
// and keeps the intensity bit: 0x09.
TEST(CallerScreen, KeepsWhatASequenceDoesNotReset) {
  const RenditionCase cases[] = {
      {"plain before any colour", "a", kPlainAttribute},
      {"bright after blink keeps the blink", Color(0x89) + "a" + Color(0x0F) + "b", 0x8F},
      {"intensity 0 resets the blink", Color(0x89) + "a" + Color(0x07) + "b", 0x07},
      {"ESC [0m resets to light grey on black", Color(0x1F) + "a\x1b[0mb", 0x07},
      {"ESC [m is ESC [0m", Color(0x1F) + "a\x1b[mb", 0x07},
      {"bright stays until a reset", Color(0x0F) + "\x1b[34mb", 0x09},
      {"background 44 is DOS blue", "\x1b[0;37;44mb", 0x17},
      {"unknown parameters change nothing", "\x1b[0;31;40m\x1b[7;22;99mb", 0x04},
  };
  for (const RenditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScreenRow> screen = testing::PaintCallerScreen(c.ans);
    // Both checks are fatal because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(screen.empty());
    ASSERT_FALSE(screen.back().empty());
    EXPECT_EQ(screen.back().back().attribute, c.attribute);
  }
}

}  // namespace
}  // namespace quilbex::output
