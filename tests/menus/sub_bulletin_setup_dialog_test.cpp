// The sub-bulletin setup dialog: its rows and what it stores for sub-bulletin k.
#include "menus/sub_bulletin_setup_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "menus/screen_expect.h"

namespace quilbex::menus {
namespace {

using testing::ExpectBlank;
using testing::ExpectCells;
using testing::ExpectRow;
using quilbex::testing::ConsoleFixture;

// Gives SubBulletinSetupDialog scripted answers to its two questions, list length and then title,
// and checks both the rows on the screen and the fields stored. The sub-bulletin number counts
// from 1 while the record's arrays count from 0, so number 5 is stored at index 4. The scripts are
// complete, so the dialog returns each time.
constexpr char kListLengthPrompt[] = "Enter # of Users to list for this Bulletin \xAF ";

TEST(SubBulletinSetupDialog, ScreenOfBothQuestions) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  ConsoleFixture t("25\rTop Uploaders of all\r");
  SubBulletinSetupDialog(config, t.console, 1);
  const console::Screen& s = t.screen;
  ExpectCells(s, 1, 1, kListLengthPrompt, 9);
  // The first prompt is 45 characters long, which puts its answer at column 46; the title prompt
  // has 27, so the title starts at column 28.
  ExpectCells(s, 1, 46, "25", 3);
  ExpectBlank(s, 1, 48);
  ExpectBlank(s, 2);
  ExpectCells(s, 3, 1, "Enter Sub Bulletin Title \xAF ", 9);
  ExpectCells(s, 3, 28, "Top Uploaders of all", 3);
  ExpectBlank(s, 3, 48);
  EXPECT_EQ(s.Row(), 4);
}

TEST(SubBulletinSetupDialog, InvalidListLengthIsAskedAgainOnTheNextRow) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  ConsoleFixture t("ten\r10\rT\r");
  SubBulletinSetupDialog(config, t.console, 2);
  EXPECT_EQ(config.ListLength[1], 10);
  // A refused answer stays where it was typed and the question is asked again below it. One
  // refusal therefore moves the title question from row 3 to row 4.
  ExpectCells(t.screen, 1, 46, "ten", 3);
  ExpectCells(t.screen, 2, 1, kListLengthPrompt, 9);
  ExpectCells(t.screen, 2, 46, "10", 3);
  ExpectCells(t.screen, 4, 1, "Enter Sub Bulletin Title \xAF ", 9);
}

TEST(SubBulletinSetupDialog, StoresListLengthAndTitle) {
  const struct {
    const char* name;
    // The length is cut to a byte, so 256 becomes 0. An empty line is no answer to the length
    // question, but to the title question it is one and stores an empty title.
    std::string keys;
    std::uint8_t list_length;
    std::string title;
  } cases[] = {
      {"plain", "25\rmy Title\r", 25, "my Title"},
      {"zero", "0\rT\r", 0, "T"},
      {"255", "255\rT\r", 255, "T"},
      {"256 stores 0", "256\rT\r", 0, "T"},
      {"second number discarded, not the title", "3 4\rT\r", 3, "T"},
      {"Enter alone waits", "\r\r7\rT\r", 7, "T"},
      {"title cut to 30", "1\r" + std::string(35, 'x') + "\r", 1, std::string(30, 'x')},
      {"empty title", "1\r\r", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config::ConfigRecord config = config::CreateDefaultConfig();
    ConsoleFixture t(c.keys);
    SubBulletinSetupDialog(config, t.console, 5);
    EXPECT_EQ(config.ListLength[4], c.list_length);
    EXPECT_EQ(config.Title[4].Text(), c.title);
    // The first sub-bulletin must keep its defaults, which shows that the answers went to number 5
    // alone.
    EXPECT_EQ(config.ListLength[0], 10);
    EXPECT_EQ(config.Title[0].Text(), "Top Uploaders");
  }
}

}  // namespace
}  // namespace quilbex::menus
