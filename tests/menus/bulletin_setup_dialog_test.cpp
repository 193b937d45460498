// The bulletin setup dialog: its rows and what it stores for bulletin n.
#include "menus/bulletin_setup_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "menus/screen_expect.h"

namespace quilbex::menus {
namespace {

using testing::ExpectBlank;
using testing::ExpectCells;
using testing::ExpectRow;
using quilbex::testing::ConsoleFixture;

// Index 2 is bulletin 3, as the arrays count from 0. It starts active, with full contents and a
// name, so that a field the dialog fails to replace shows up as an old value.
config::ConfigRecord ActiveFixture() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.Active[2] = 1;
  config.Contents[2] = config::kAllContents;
  config.FileName[2].Assign("OLDNAME");
  return config;
}

TEST(BulletinSetupDialog, ScreenWhenTheBulletinIsActivated) {
  config::ConfigRecord config = ActiveFixture();
  // The first question takes a single key, so no Enter follows the y; the other two answers are
  // lines ended by Enter.
  ConsoleFixture t("yace\rbul1\r");
  BulletinSetupDialog(config, t.console, 3);
  const console::Screen& s = t.screen;

  ExpectCells(s, 1, 1, "Activate this Bulletin ? [Y/N] \xAF ", 9);
  ExpectCells(s, 1, 34, "Y", 3);
  ExpectBlank(s, 1, 35);
  ExpectBlank(s, 2);
  ExpectRow(s, 3, "What Sub-Bulletins do you want in this Bulletin ? (ex:'ABCDE')", 9);
  ExpectCells(s, 4, 1, "\xAF ", 9);
  // The screen keeps the letters as typed. Only the stored file name is turned into upper case, as
  // the cases further down show.
  ExpectCells(s, 4, 3, "ace", 3);
  ExpectBlank(s, 4, 6);
  ExpectBlank(s, 5);
  ExpectRow(s, 6, "Enter Bulletin Filename. Without extension !!", 9);
  ExpectRow(s, 7, "Example : 'BUL1','TOPPOST1'", 9);
  ExpectCells(s, 8, 1, "\xAF ", 9);
  ExpectCells(s, 8, 3, "bul1", 3);
  ExpectBlank(s, 8, 7);
  EXPECT_EQ(s.Row(), 9);
  EXPECT_EQ(s.Column(), 1);
}

TEST(BulletinSetupDialog, NoClearsTheBulletinAfterTheFirstQuestion) {
  for (const char* key : {"n", "N"}) {
    SCOPED_TRACE(key);
    config::ConfigRecord config = ActiveFixture();
    // The four keys after the n stand in for answers to the later questions. They must still be
    // waiting when the dialog returns.
    ConsoleFixture t(std::string(key) + "abc\r");
    BulletinSetupDialog(config, t.console, 3);
    EXPECT_EQ(config.Active[2], 0);
    EXPECT_EQ(config.Contents[2], 0);
    EXPECT_EQ(config.FileName[2].Text(), "N/A");
    EXPECT_EQ(t.keyboard.Remaining(), 4u);  // no further question asked
    ExpectCells(t.screen, 1, 34, "N", 3);
    for (int row = 2; row <= console::kRows; ++row) ExpectBlank(t.screen, row);
  }
}

TEST(BulletinSetupDialog, StoresContentsAndFileNameFromTheTypedLines) {
  // The contents letters may come in any order, repeated or mixed with other characters; each of A
  // to E sets its own bit, so "aabb" gives the same as "ab". In the last case the scan code of F7
  // is 0x41, the letter A. If it leaked into the line, the bit of sub-bulletin A would be set
  // beside that of B.
  const struct {
    const char* name;
    std::string keys;
    std::uint8_t contents;
    const char* file_name;
  } cases[] = {
      {"lower case a c e", "yace\rbul1\r",
       static_cast<std::uint8_t>(config::ContentsBit(1) | config::ContentsBit(3) | config::ContentsBit(5)), "BUL1"},
      {"reverse with spaces", "ye d c b a\rX\r", config::kAllContents, "X"},
      {"each twice", "yaabbccddee\rX\r", config::kAllContents, "X"},
      {"commas", "ya,c,e\rX\r",
       static_cast<std::uint8_t>(config::ContentsBit(1) | config::ContentsBit(3) | config::ContentsBit(5)), "X"},
      {"other letters only", "yxyz\rX\r", 0, "X"},
      {"empty lines replace the old values", "Y\r\r", 0, ""},
      {"nine characters keep eight", "yB\rtoppost12\r", config::ContentsBit(2), "TOPPOST1"},
      {"stored as typed otherwise", "yB\ra.b c\\\r", config::ContentsBit(2), "A.B C\\"},
      {"space activates", " B\rX\r", config::ContentsBit(2), "X"},
      {"Enter activates", "\rB\rX\r", config::ContentsBit(2), "X"},
      {"function key activates, its scan code is not typed",
       quilbex::testing::Key(console::scan::kF1 + 6) + "b\rX\r", config::ContentsBit(2), "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config::ConfigRecord config = ActiveFixture();
    ConsoleFixture t(c.keys);
    BulletinSetupDialog(config, t.console, 3);
    // Only n and N clear the bulletin; the other keys tried here, Enter and space among them,
    // activate it.
    EXPECT_EQ(config.Active[2], 1);
    EXPECT_EQ(config.Contents[2], c.contents);
    EXPECT_EQ(config.FileName[2].Text(), c.file_name);
    // A key left over would mean that the dialog asked fewer questions than the script answers.
    EXPECT_EQ(t.keyboard.Remaining(), 0u);
    // Only bulletin 3 changes.
    EXPECT_EQ(config.Active[1], 0);
    EXPECT_EQ(config.FileName[1].Text(), "N/A");
  }
}

}  // namespace
}  // namespace quilbex::menus
