// The sub-bulletin menu: its screen drawn from the record and its way back.
#include "menus/sub_bulletin_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "menus/screen_expect.h"

namespace quilbex::menus {
namespace {

using testing::ExpectBlank;
using testing::ExpectCells;
using testing::ExpectRow;
using quilbex::testing::ConsoleFixture;
using testing::TerminalKey;

// In the rows test this title starts at column 13, so its 30 characters fill columns 13 to 42, the
// width the table's ruled line leaves for it.
const std::string kLongTitle = "Thirty Characters Of Title !!!";  // 30 characters

config::ConfigRecord MenuFixture() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  // Lengths of one, two and three digits make the gap before the title differ from row to row.
  // Titles 1 and 3 are set below; the others keep their defaults, which the rows test spells out,
  // so a changed default title fails there.
  config.ListLength = {0, 10, 255, 7, 10};
  config.Title[1].Assign(kLongTitle);
  config.Title[3].Assign("");
  return config;
}

TEST(SubBulletinMenu, DrawsTheFixedLinesTheTableAndThePrompt) {
  config::ConfigRecord config = MenuFixture();
  ConsoleFixture t;
  // The fixture is given no keys, so the menu draws once and then throws at its first read. That
  // leaves the screen as a waiting user would see it.
  EXPECT_THROW(RunSubBulletinMenu(config, t.console), console::UserBreak);
  const console::Screen& s = t.screen;

  ExpectRow(s, 1, std::string(31, '\xDC'), 15);
  ExpectRow(s, 2, "   Quilbex - Sub Config Menu   ", 113);
  ExpectRow(s, 3, std::string(31, '\xDF'), 8);
  ExpectBlank(s, 4);
  ExpectRow(s, 5, " # : #Usr : Title                        ", 9);
  ExpectRow(s, 6, "===:======:==============================", 9);
  // Rows 7 and 13 frame the five table rows, 8 to 12, which RowsShowListLengthAndTitleAtColumn13
  // checks.
  ExpectBlank(s, 7);
  ExpectBlank(s, 13);
  ExpectRow(s, 14, "[Q]  Quit to Main.         ", 3);
  ExpectBlank(s, 15);
  ExpectRow(s, 16, "Enter your choice \xAF ", 9);
  for (int row = 17; row <= console::kRows; ++row) ExpectBlank(s, row);
  // The prompt is 20 characters long, so the cursor waits in column 21, where the accepted key is
  // later echoed.
  EXPECT_EQ(s.Column(), 21);
  EXPECT_EQ(s.Row(), 16);
}

// A title damaged in QUILBEX.CFG shows each of its bytes as its glyph, and rings nothing.
TEST(SubBulletinMenu, ATitleOfControlBytesShowsTheirGlyphsInItsRow) {
  config::ConfigRecord config = MenuFixture();
  config.Title[0].Assign(std::string("T\a\r\nX"));
  ConsoleFixture t;
  EXPECT_THROW(RunSubBulletinMenu(config, t.console), console::UserBreak);
  // The five bytes must take columns 13 to 17. If CR or LF acted as cursor movement, the X would
  // leave row 8 and the next title would not stand in row 9.
  ExpectCells(t.screen, 8, 13, std::string("T\a\r\nX"), 3);
  ExpectCells(t.screen, 9, 13, kLongTitle, 3);
  EXPECT_EQ(t.screen.BellCount(), 0);
}

TEST(SubBulletinMenu, RowsShowListLengthAndTitleAtColumn13) {
  const struct {
    const char* name;
    int row;
    std::string start;  // columns 1 on
    std::string title;  // from column 13
  } cases[] = {
      {"length 0", 8, "[A]   0", "Top Uploaders"},
      {"length 10, 30-character title to column 42", 9, "[B]   10", kLongTitle},
      {"length 255 ends at column 9", 10, "[C]   255", "Top Posters"},
      {"empty title", 11, "[D]   7", ""},
      {"default", 12, "[E]   10", "Top Post/Call Ratios"},
  };
  config::ConfigRecord config = MenuFixture();
  ConsoleFixture t;
  EXPECT_THROW(RunSubBulletinMenu(config, t.console), console::UserBreak);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCells(t.screen, c.row, 1, c.start, 3);
    // The gap up to column 12 must be blank: columns 8 to 12 after "[A]   0", but only 10 to 12
    // after "[C]   255".
    ExpectBlank(t.screen, c.row, static_cast<int>(c.start.size()) + 1, 12);
    ExpectCells(t.screen, c.row, 13, c.title, 3);
    // For the empty title this covers the row from column 13 on; for the 30-character title it
    // begins at column 43.
    ExpectBlank(t.screen, c.row, 13 + static_cast<int>(c.title.size()));
  }
}

TEST(SubBulletinMenu, QReturnsAndLeavesTheRestOfTheKeys) {
  config::ConfigRecord config = MenuFixture();
  // The x is ignored, the q ends the menu and the 1 must stay unread for whoever reads keys next.
  ConsoleFixture t("xq1");
  RunSubBulletinMenu(config, t.console);
  EXPECT_EQ(t.keyboard.Remaining(), 1u);
  ExpectCells(t.screen, 16, 21, "Q", 3);
}

// Ctrl-PgDn (118 "v"), Alt-q (16) and Alt-E (18) are ignored; Alt-F10 (113 "q") returns.
TEST(SubBulletinMenu, AltF10ReturnsAndOtherModifiedKeysAreIgnored) {
  config::ConfigRecord config = MenuFixture();
  // "\x1b" "e" is split because e is a hex digit: written together, the escape would be read as
  // \x1be. The q needs no such split.
  ConsoleFixture t(TerminalKey("\x1b[6;5~") + TerminalKey("\x1bq") + TerminalKey("\x1b" "e") +
                    TerminalKey("\x1b[21;3~") + "1");
  RunSubBulletinMenu(config, t.console);
  EXPECT_EQ(t.keyboard.Remaining(), 1u);
  // The heading is still on row 2 after the return, so leaving this menu does not clear the
  // screen.
  ExpectCells(t.screen, 2, 1, "   Quilbex - Sub Config Menu   ", 113);
  ExpectCells(t.screen, 16, 21, "Q", 3);
}

}  // namespace
}  // namespace quilbex::menus
