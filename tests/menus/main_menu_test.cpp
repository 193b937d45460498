// The main menu: its screen drawn from the record, its keys, and leaving with Q.
#include "menus/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_file.h"
#include "menus/screen_expect.h"
#include "support/temp_dir.h"

namespace quilbex::menus {
namespace {

using testing::ExpectBlank;
using testing::ExpectCells;
using testing::ExpectRow;
using quilbex::testing::ConsoleFixture;
using testing::TerminalKey;

// Runs RunMainMenu on scripted keys and checks the table it draws, the keys it ignores, the
// screens other keys lead to, and what leaving does. A script without a quit key ends in
// console::UserBreak, so the screen can be looked at while the menu waits; one that quits gives an
// exit code. Quitting writes QUILBEX.CFG, so the tests that quit make a ScratchDirectory before
// they run the menu.
constexpr std::uint8_t kInitialAttribute = 0x07;

// Five bulletins that show every way a row can look.
config::ConfigRecord MenuFixture() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  // The 2 is neither of the usual flag values; the row test expects it to be shown as No, like 0.
  config.Active = {1, 1, 0, 2, 1};
  // The fourth value mixes letters A, C and E with 0xC1, which is bits 0, 6 and 7. Those bits
  // belong to no letter and must not show in the row.
  config.Contents = {config::kAllContents, 0, 0,
                     static_cast<std::uint8_t>(0xC1 | config::ContentsBit(1) | config::ContentsBit(3) |
                                               config::ContentsBit(5)),
                     static_cast<std::uint8_t>(config::ContentsBit(2) | config::ContentsBit(4))};
  // Names of one, four and eight characters and an empty one. FileName[2] is left as the default
  // record has it, and its row ends in N/A.
  config.FileName[0].Assign("BUL1");
  config.FileName[1].Assign("X");
  config.FileName[3].Assign("TOPPOST1");
  config.FileName[4].Assign("");
  return config;
}

// Runs the menu until the script runs out: the screen then shows it waiting for a key.
void RunUntilKeysRunOut(config::ConfigRecord& config, ConsoleFixture& t) {
  // The fixture's keyboard throws when the script is used up. If the menu returned instead, a key
  // in the script would have quit it, and the expectation fails.
  EXPECT_THROW(RunMainMenu(config, t.console), console::UserBreak);
}

TEST(MainMenu, DrawsTheFixedLinesTheTableAndThePrompt) {
  config::ConfigRecord config = MenuFixture();
  ConsoleFixture t;
  RunUntilKeysRunOut(config, t);
  const console::Screen& s = t.screen;

  ExpectRow(s, 1, std::string(32, '\xDC'), 15);
  // Attribute 113 is 7 * 16 + 1: foreground 1 on background 7. The title is 32 characters wide
  // with its spaces, the same as the bars above and below it.
  ExpectRow(s, 2, "   Quilbex - Main Config Menu   ", 113);
  ExpectRow(s, 3, std::string(32, '\xDF'), 8);
  ExpectBlank(s, 4);
  ExpectRow(s, 5, " # : Y/N : Contents : Filename  ", 9);
  ExpectRow(s, 6, "===:=====:==========:===========", 9);
  // Rows 8 to 12 between these two blank rows hold the bulletins and have a test of their own.
  ExpectBlank(s, 7);
  ExpectBlank(s, 13);
  ExpectRow(s, 14, "[S]  Sub-Bulletins Config.", 3);
  ExpectRow(s, 15, "[G]  Global Config.       ", 3);
  ExpectRow(s, 16, "[Q]  Quit to Dos.         ", 3);
  ExpectBlank(s, 17);
  ExpectRow(s, 18, "Enter your choice \xAF ", 9);
  for (int row = 19; row <= console::kRows; ++row) ExpectBlank(s, row);
  // The prompt takes 20 cells, so the cursor waits in column 21, with attribute 3 already set for
  // the echo of the key.
  EXPECT_EQ(s.Column(), 21);
  EXPECT_EQ(s.Row(), 18);
  EXPECT_EQ(s.Attribute(), 3);
}

TEST(MainMenu, BulletinRowsShowStateContentsAndFileName) {
  const struct {
    const char* name;
    int row;
    const char* text;
  } cases[] = {
      {"active with all five", 8, "[1]  Yes   AB/CDE     BUL1"},
      {"active with none", 9, "[2]  Yes   --/---     X"},
      {"inactive", 10, "[3]  No    --/---     N/A"},
      {"Active byte 2, stray bits in Contents", 11, "[4]  No    A-/C-E     TOPPOST1"},
      {"empty file name ends after the five spaces", 12, "[5]  Yes   -B/-D-     "},
  };
  config::ConfigRecord config = MenuFixture();
  ConsoleFixture t;
  // The clearing takes the attribute in force, so cells no row has written carry 7 while the rows
  // are written in 3. Without that difference, spaces at the end of a row could not be told from
  // cleared cells.
  t.screen.SetAttribute(kInitialAttribute);
  RunUntilKeysRunOut(config, t);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRow(t.screen, c.row, c.text, 3);
    // The rest of the row is the cleared screen, not written by the row.
    EXPECT_EQ(t.screen.At(static_cast<int>(std::string(c.text).size()) + 1, c.row).attribute,
              kInitialAttribute);
  }
}

// A file name damaged in QUILBEX.CFG shows each of its bytes as its glyph: a BEL does
// not ring, a CR or LF does not move the rows drawn after it.
TEST(MainMenu, AFileNameOfControlBytesShowsTheirGlyphsInItsRow) {
  config::ConfigRecord config = MenuFixture();
  config.FileName[1].Assign(std::string("A\a\r\n\x1b[JB"));
  ConsoleFixture t;
  RunUntilKeysRunOut(config, t);
  ExpectRow(t.screen, 9, std::string("[2]  Yes   --/---     A\a\r\n\x1b[JB"), 3);
  ExpectRow(t.screen, 10, "[3]  No    --/---     N/A", 3);
  EXPECT_EQ(t.screen.BellCount(), 0);
}

TEST(MainMenu, InvalidKeysChangeNothingOnTheScreen) {
  config::ConfigRecord config = MenuFixture();
  // A menu that got no keys is the pattern. The second run must match it cell by cell, attributes
  // included, after keys that are no choice, such as 6 and 9 beyond the last bulletin.
  ConsoleFixture drawn;
  RunUntilKeysRunOut(config, drawn);

  // Ctrl-PgDn (118 "v"), Alt-q (16), Ctrl-PgUp (132), Ctrl-Home (119 "w"), Alt-Z (44 ","),
  // Shift-F1 (84 "T"): the menu ignores their scan codes as it does any other key.
  ConsoleFixture t(std::string("69xz!\x1b\r ") + quilbex::testing::Key(console::scan::kF1) +
                    quilbex::testing::Key(console::scan::kUp) + TerminalKey("\x1b[6;5~") +
                    TerminalKey("\x1bq") + TerminalKey("\x1b[5;5~") + TerminalKey("\x1b[1;5H") +
                    TerminalKey("\x1bz") + TerminalKey("\x1b[1;2P"));
  RunUntilKeysRunOut(config, t);
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      ASSERT_EQ(t.screen.At(column, row), drawn.screen.At(column, row))
          << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(t.screen.BellCount(), 0);
  // The cursor is still right after the prompt, so an ignored key is not echoed either.
  EXPECT_EQ(t.screen.Column(), 21);
}

TEST(MainMenu, QuitSavesClearsTheScreenAndGivesZero) {
  quilbex::testing::ScratchDirectory directory;
  config::ConfigRecord config = MenuFixture();
  ConsoleFixture t("q");
  EXPECT_EQ(RunMainMenu(config, t.console), ExitCode::kDone);
  config::ConfigRecordBytes expected = config::EncodeConfigRecord(config);
  // The file must hold the encoded record byte for byte, with the values of the fixture and not
  // those of a default record.
  EXPECT_EQ(quilbex::testing::ReadBytes(directory.File("QUILBEX.CFG")),
            std::string(expected.begin(), expected.end()));
  for (int row = 1; row <= console::kRows; ++row) ExpectBlank(t.screen, row);
  EXPECT_EQ(t.screen.Row(), 1);
  EXPECT_EQ(t.screen.Column(), 1);
}

// A key with a modifier reaches the menu as 0 and its scan code, and the scan code is
// judged as the character of that code, as for any other key without a character.
TEST(MainMenu, ModifiedKeysActAsTheCharacterOfTheirScanCode) {
  const struct {
    const char* name;
    const char* sent;
    // Row 2 carries the title of either menu, and row 1 the first question of a bulletin's dialog,
    // so one row is enough to tell where the key led.
    int row;
    const char* shown;
  } cases[] = {
      {"Ctrl-Left is 115, s: the sub-bulletin menu", "\x1b[1;5D", 2,
       "   Quilbex - Sub Config Menu   "},
      {"Alt-F8 is 111, o: ignored", "\x1b[19;3~", 2, "   Quilbex - Main Config Menu   "},
      {"Alt-N is 49, 1: bulletin 1", "\x1bn", 1, "Activate this Bulletin ? [Y/N] \xAF "},
      {"Alt-M is 50, 2: bulletin 2", "\x1bm", 1, "Activate this Bulletin ? [Y/N] \xAF "},
      {"Ctrl-F7 is 100, d: ignored", "\x1b[18;5~", 2, "   Quilbex - Main Config Menu   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config::ConfigRecord config = MenuFixture();
    ConsoleFixture t(TerminalKey(c.sent));
    // The single key is used up by the menu, so the break comes from whichever screen is open next
    // and passes out through RunMainMenu.
    RunUntilKeysRunOut(config, t);
    // Compares just as many columns as the expected text has; what follows on the row is not
    // judged here.
    EXPECT_EQ(quilbex::testing::ScreenText(t.screen, c.row, 1, static_cast<int>(std::string(c.shown).size())), c.shown);
  }
}

TEST(MainMenu, AltF10IsQAndSavesAndQuits) {
  quilbex::testing::ScratchDirectory directory;
  config::ConfigRecord config = MenuFixture();
  // Alt-F10 arrives as 0 and 113, and 113 is the code of "q". Both bytes must be read, which the
  // check for an empty keyboard below confirms.
  ConsoleFixture t(TerminalKey("\x1b[21;3~"));
  EXPECT_EQ(RunMainMenu(config, t.console), ExitCode::kDone);
  EXPECT_TRUE(std::filesystem::exists(directory.File("QUILBEX.CFG")));
  EXPECT_EQ(t.keyboard.Remaining(), 0u);
}

TEST(MainMenu, FailedSaveIsShownWithItsReasonAndGivesTwo) {
  quilbex::testing::ScratchDirectory directory;
  // A directory under the file's name makes the save fail on any platform, with no need to change
  // permissions.
  std::filesystem::create_directory(directory.File("QUILBEX.CFG"));  // cannot be replaced
  config::ConfigRecord config = MenuFixture();
  ConsoleFixture t("Q");
  EXPECT_EQ(RunMainMenu(config, t.console), ExitCode::kFailed);
  std::string row1 = quilbex::testing::ScreenText(t.screen, 1, 1, 80);
  // rfind with position 0 tests for a prefix: it gives 0 when the row starts with the text and
  // npos when it does not.
  EXPECT_EQ(row1.rfind("Quilbex: cannot write QUILBEX.CFG (", 0), 0u) << row1;
  // The message runs on past column 80, so the reason may be split between two rows. Joining three
  // full rows of 80 lets the search find it wherever the break falls.
  std::string shown = row1 + quilbex::testing::ScreenText(t.screen, 2, 1, 80) + quilbex::testing::ScreenText(t.screen, 3, 1, 80);
  EXPECT_NE(shown.find("is a directory, not a file"), std::string::npos) << shown;
  // Rows 2 to 4 are left to the message, whose length is not fixed; below them nothing of the menu
  // may remain.
  for (int row = 5; row <= console::kRows; ++row) ExpectBlank(t.screen, row);
}

}  // namespace
}  // namespace quilbex::menus
