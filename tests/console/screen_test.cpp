// The screen model's write rules.
#include "console/screen.h"
#include "support/console_fixture.h"

#include <gtest/gtest.h>

namespace quilbex::console {
namespace {

// Writes to the Screen model and reads back its cells, cursor and attribute. Columns and rows
// count from 1, up to 80 and 25. Text goes to the cursor in the current attribute and moves it on,
// and passing the end of row 25 scrolls the screen up. The tests cover that path, the control
// characters, clearing and whole images.
TEST(Screen, WritesAtCursorInCurrentAttribute) {
  Screen screen;
  screen.MoveTo(5, 3);
  screen.SetAttribute(0x1F);
  screen.Write("AB");
  EXPECT_EQ(screen.At(5, 3), (Cell{'A', 0x1F}));
  EXPECT_EQ(screen.At(6, 3), (Cell{'B', 0x1F}));
  EXPECT_EQ(screen.Column(), 7);
  EXPECT_EQ(screen.Row(), 3);
}

struct MoveCase {
  const char* name;
  int start_column, start_row;
  const char* text;
  int column, row;
};

TEST(Screen, ControlCharactersAndWrapMoveTheCursor) {
  // A line feed keeps the column and only CR returns to column 1. From column 10 of row 4, LF CR
  // LF goes to (10, 5), (1, 5) and (1, 6). The wrap happens as soon as column 80 is written,
  // without waiting for another character.
  const MoveCase cases[] = {
      {"CR to column 1", 10, 4, "\r", 1, 4},
      {"LF down, same column", 10, 4, "\n", 10, 5},
      {"LF CR LF leaves an empty row", 10, 4, "\n\r\n", 1, 6},
      {"BEL does not move", 10, 4, "\a", 10, 4},
      {"column 80 wraps to the next row", 80, 4, "x", 1, 5},
      {"79 then two characters", 79, 4, "xy", 1, 5},
      {"LF on row 25 stays on row 25", 3, 25, "\n", 3, 25},
      {"wrap on row 25 stays on row 25", 80, 25, "x", 1, 25},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.MoveTo(c.start_column, c.start_row);
    screen.Write(c.text);
    EXPECT_EQ(screen.Column(), c.column);
    EXPECT_EQ(screen.Row(), c.row);
  }
}

TEST(Screen, BellIsCountedNotDrawn) {
  Screen screen;
  screen.Write("a\ab");
  EXPECT_EQ(screen.BellCount(), 1);
  // The bell takes no cell, so b stands directly beside a.
  EXPECT_EQ(quilbex::testing::ScreenText(screen, 1, 1, 2), "ab");
}

TEST(Screen, ScrollsUpBelowRow25) {
  Screen screen;
  screen.MoveTo(1, 1);
  screen.Write("top");
  screen.MoveTo(1, 25);
  screen.SetAttribute(0x02);
  // The line feed on row 25 does the scrolling, so the text is found on row 24 afterwards.
  screen.Write("bottom\n");
  EXPECT_EQ(quilbex::testing::ScreenText(screen, 1, 1, 3), "   ");  // row 1 scrolled away
  EXPECT_EQ(quilbex::testing::ScreenText(screen, 24, 1, 6), "bottom");
  // The row that scrolls in is blank in the current attribute, not in the one of the row it
  // replaces.
  EXPECT_EQ(screen.At(1, 25), (Cell{' ', 0x02}));
}

TEST(Screen, WritingColumn80OfRow25Scrolls) {
  Screen screen;
  screen.MoveTo(80, 25);
  screen.Write("z");
  // The character is written first and the scroll follows, so it ends up one row higher than where
  // it was put.
  EXPECT_EQ(screen.At(80, 24).character, 'z');
  EXPECT_EQ(screen.Row(), 25);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(Screen, ClearBlanksInCurrentAttributeAndHomesCursor) {
  Screen screen;
  screen.Write("hello");
  screen.SetAttribute(0x30);
  screen.Clear();
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 0x30}));
  EXPECT_EQ(screen.At(80, 25), (Cell{' ', 0x30}));
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Row(), 1);
}

TEST(Screen, PutImageKeepsCursorAndAttribute) {
  ScreenImage image{};
  // An image holds two bytes per cell, character and then attribute, so i / 2 is the cell number.
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
    image[i + 1] = static_cast<std::uint8_t>((i / 2) % 256);
  }
  Screen screen;
  screen.MoveTo(7, 9);
  screen.SetAttribute(0x4E);
  screen.PutImage(image);
  EXPECT_EQ(screen.Column(), 7);
  EXPECT_EQ(screen.Row(), 9);
  EXPECT_EQ(screen.Attribute(), 0x4E);
  EXPECT_EQ(screen.At(1, 1), (Cell{'A', 0}));
  // The last of the 2000 cells is number 1999, with the letter X (1999 % 26 = 23) and attribute
  // 207.
  EXPECT_EQ(screen.At(80, 25), (Cell{static_cast<std::uint8_t>('A' + 1999 % 26), 1999 % 256}));
  // Cells run along the rows: column 1 of row 2 is cell 80, a C. If they ran down the columns, it
  // would be cell 1, a B.
  EXPECT_EQ(screen.At(1, 2), (Cell{static_cast<std::uint8_t>('A' + 80 % 26), 80}));
}

}  // namespace
}  // namespace quilbex::console
