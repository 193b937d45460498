// The global setup dialog: its rows, the gallery, and what it stores.
#include "menus/global_setup_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "menus/screen_expect.h"
#include "screens/screen_images.h"

namespace quilbex::menus {
namespace {

using testing::ExpectBlank;
using testing::ExpectCells;
using testing::ExpectRow;
using quilbex::testing::ConsoleFixture;

// Feeds scripted keys to GlobalSetupDialog through a ConsoleFixture, then checks the cells on the
// in-memory screen and the fields stored in the ConfigRecord. The scripts answer in the dialog's
// own order: path, header number, then the rank, name, point and score colours. A script that
// stops early ends in console::UserBreak, which leaves the screen as it stood at the open
// question; a full script lets the dialog return.
constexpr char kHeaderPrompt[] = "Choose Header Number \xAF ";

TEST(GlobalSetupDialog, PathQuestionRows) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  // The path has no Enter after it, so the break comes while it is still being typed. The echo
  // stays in lower case here; the stored path is the one in capitals.
  ConsoleFixture t("c:\\bbs");
  EXPECT_THROW(GlobalSetupDialog(config, t.console), console::UserBreak);
  ExpectRow(t.screen, 1, "Enter your RENEGADE Path-Name, Including filename.", 9);
  ExpectRow(t.screen, 2, "Example : 'C:\\BBS\\RENEGADE.DAT'", 9);
  ExpectCells(t.screen, 3, 1, "\xAF ", 9);
  ExpectCells(t.screen, 3, 3, "c:\\bbs", 3);
  ExpectBlank(t.screen, 3, 9);
}

// The screen is the gallery, but for the header prompt at the start of row 24 with the
// cursor after it.
void ExpectGalleryAndHeaderPrompt(const console::Screen& screen) {
  const console::ScreenImage& gallery = screens::HeaderGalleryScreen();
  auto gallery_cell = [&](int column, int row) {
    // The image is a flat run of character and attribute pairs, 80 to a row. Column 24 of row 24
    // is at 2 * (80 * 23 + 23) = 3726, with its attribute at 3727.
    std::size_t at = static_cast<std::size_t>(2 * (80 * (row - 1) + (column - 1)));
    return console::Cell{gallery[at], gallery[at + 1]};
  };
  for (int row = 1; row <= console::kRows; ++row) {
    // Columns 1 to 23 of row 24 are covered by the prompt and checked below. From column 24 on the
    // gallery must show again, so the echo of a refused answer may not stay there.
    for (int column = row == 24 ? 24 : 1; column <= console::kColumns; ++column) {
      // The assertion leaves the helper at the first wrong cell, so one shifted row does not give
      // hundreds of failures.
      ASSERT_EQ(screen.At(column, row), gallery_cell(column, row))
          << "row " << row << " column " << column;
    }
  }
  ExpectCells(screen, 24, 1, kHeaderPrompt, 9);
  EXPECT_EQ(screen.Row(), 24);
  EXPECT_EQ(screen.Column(), 24);
  EXPECT_EQ(screen.Attribute(), 3);
}

TEST(GlobalSetupDialog, GalleryWithTheHeaderPromptOnRow24) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  ConsoleFixture t("c:\\bbs\\renegade.dat\r");
  EXPECT_THROW(GlobalSetupDialog(config, t.console), console::UserBreak);
  ExpectGalleryAndHeaderPrompt(t.screen);
}

// Refused numbers, empty lines and a line long enough to wrap onto row 25 are asked again
// on row 24, and the gallery above stays whole.
TEST(GlobalSetupDialog, RefusedHeaderNumbersAreAskedAgainInPlace) {
  const struct {
    const char* name;
    std::string answers;
  } cases[] = {
      {"out of range", "12\r"},
      {"two refused", "12\r0\r"},
      {"not a number", "abc\r"},
      {"empty lines", "\r\r\r"},
      {"a Tab before the number ends nothing", "\t11\r"},
      {"a long line", std::string(126, '7') + "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config::ConfigRecord config = config::CreateDefaultConfig();
    // The first Enter answers the path question with an empty path; the answers then go to the
    // header question. None of them is valid (11 is just past the last header, 10), so the dialog
    // is still asking when the keys run out.
    ConsoleFixture t("\r" + c.answers);
    EXPECT_THROW(GlobalSetupDialog(config, t.console), console::UserBreak);
    ExpectGalleryAndHeaderPrompt(t.screen);
  }
}

TEST(GlobalSetupDialog, SampleLineInTheColoursFromBeforeAndTheFourColourPrompts) {
  config::ConfigRecord config = config::CreateDefaultConfig();  // 2, 10, 8, 15
  ConsoleFixture t("p\r3\r1\r2\r3\r4\r");
  GlobalSetupDialog(config, t.console);
  const console::Screen& s = t.screen;
  ExpectRow(s, 1, "This is a sample Bulletin Line : ", 9);
  // The line is drawn before the new colours are typed, so it shows the defaults: rank 2, name 10,
  // dots 8, score 15. Its parts start at columns 1, 5, 9 and 43, as 9 + 34 dots = 43.
  ExpectCells(s, 2, 1, "1.  ", 2);
  ExpectCells(s, 2, 5, "USER", 10);
  ExpectCells(s, 2, 9, std::string(34, '.'), 8);
  ExpectCells(s, 2, 43, "100", 15);
  ExpectBlank(s, 2, 46);
  ExpectBlank(s, 3);
  const char* prompts[] = {
      "Enter the RANK  foreground [0-15] \xAF ",
      "Enter the NAME  foreground [0-15] \xAF ",
      "Enter the POINT foreground [0-15] \xAF ",
      "Enter the SCORE foreground [0-15] \xAF ",
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(prompts[i]);
    ExpectCells(s, 4 + i, 1, prompts[i], 9);
    // RANK and NAME are padded to five letters, so the four prompts are 36 characters long and the
    // answers line up at column 37.
    ExpectCells(s, 4 + i, 37, std::to_string(i + 1), 3);
    ExpectBlank(s, 4 + i, 38);
  }
  EXPECT_EQ(s.Row(), 8);
  EXPECT_EQ(config.RankColor, 1);
  EXPECT_EQ(config.NameColor, 2);
  EXPECT_EQ(config.PointColor, 3);
  EXPECT_EQ(config.ScoreColor, 4);
}

TEST(GlobalSetupDialog, StoresPathHeaderStyleAndColours) {
  const struct {
    const char* name;
    // One answer per Enter, and the rest of a line after its first number is dropped: "3 4" gives
    // 3. Colours are cut to a byte, so 256 is stored as 0 and -1 as 255. The header is checked
    // before any such cut: 266 would become 10, yet it is refused.
    std::string keys;
    std::string path;
    std::uint8_t style;
    std::uint8_t colors[4];
  } cases[] = {
      {"lower-case path upper-cased", "c:\\bbs\\renegade.dat\r3\r15\r0\r31\r7\r",
       "C:\\BBS\\RENEGADE.DAT", 3, {15, 0, 31, 7}},
      {"path cut to 40", std::string(45, 'p') + "\r10\r1\r1\r1\r1\r", std::string(40, 'P'), 10,
       {1, 1, 1, 1}},
      {"numbers: 3 4, plus, hex, 256, -1", "\r3 4\r +2\r$1F\r256\r-1\r", "", 3,
       {2, 31, 0, 255}},
      {"Enter alone waits", "\r\r\r1\r\r5\r6\r7\r8\r", "", 1, {5, 6, 7, 8}},
      {"header outside 1 to 10 asked again", "\r0\r11\r266\r-3\r7\r1\r2\r3\r4\r", "", 7,
       {1, 2, 3, 4}},
      {"invalid tokens asked again", "\rx\r2\rabc\r9\r$\r+\r10\r11\r12\r", "", 2,
       {9, 10, 11, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config::ConfigRecord config = config::CreateDefaultConfig();
    ConsoleFixture t(c.keys);
    GlobalSetupDialog(config, t.console);
    EXPECT_EQ(config.HostConfigPath.Text(), c.path);
    EXPECT_EQ(config.HeaderStyleNumber, c.style);
    EXPECT_EQ(config.RankColor, c.colors[0]);
    EXPECT_EQ(config.NameColor, c.colors[1]);
    EXPECT_EQ(config.PointColor, c.colors[2]);
    EXPECT_EQ(config.ScoreColor, c.colors[3]);
    // No key may be left over: a dropped "4" or a refused token that stayed in the input would
    // answer a later question.
    EXPECT_EQ(t.keyboard.Remaining(), 0u);
  }
}

}  // namespace
}  // namespace quilbex::menus
