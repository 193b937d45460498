// Configuration mode on a real terminal: the binary in an 80x25 tmux pane, driven by keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "config/config_record.h"
#include "screens/screen_images.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/config_mode_steps.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

using testing::ScratchDirectory;
using testing::TmuxSession;

// Whether the header gallery holds its sample title, so the pane must show it too.
bool GalleryShowsSampleTitle() {
  const console::ScreenImage& image = screens::HeaderGalleryScreen();
  std::string characters;
  for (std::size_t i = 0; i < image.size(); i += 2) characters.push_back(static_cast<char>(image[i]));
  return characters.find("Top 10 Message Posters") != std::string::npos;
}

// The record that configuration mode saved in the directory.
config::ConfigRecord SavedConfig(const ScratchDirectory& directory) {
  std::string file = testing::ReadBytes(directory.File("QUILBEX.CFG"));
  EXPECT_EQ(file.size(), config::kConfigRecordSize);
  config::ConfigRecordBytes bytes{};
  std::copy_n(file.begin(), std::min(file.size(), bytes.size()), bytes.begin());
  return config::DecodeConfigRecord(bytes);
}

// Q in the main menu: the program saves and ends with 0.
void QuitFromTheMainMenu(TmuxSession& session) {
  session.Type("q");
  std::optional<int> exit_code = session.WaitForExit();
  ASSERT_TRUE(exit_code.has_value()) << session.Capture();
  EXPECT_EQ(*exit_code, 0);
}

// A first start in an empty directory, waiting in the main menu.
class MainMenuOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    session = std::make_unique<TmuxSession>(QUILBEX_BINARY, directory.path());
    ASSERT_TRUE(session->WaitForText("Enter your choice \u00BB")) << session->Capture();
    menu = session->Capture();
  }
  ScratchDirectory directory{false};
  std::unique_ptr<TmuxSession> session;
  std::string menu;
};

// Ctrl-PgDn is 118 and Alt-q is 16 under DOS, neither a menu key; PgDn alone would quit.
TEST_F(MainMenuOnTerminal, CtrlPgDnAndAltQChangeNothing) {
  session->Press("C-NPage");
  session->Press("M-q");
  session->Type("x");  // a key the menu ignores too, to know the others have been read
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(session->WaitForExit(100).has_value()) << "the program stays in the menu";
  EXPECT_EQ(session->Capture(), menu);
  QuitFromTheMainMenu(*session);
}

TEST_F(MainMenuOnTerminal, TabEndsTheNumberAtAListLengthPrompt) {
  session->Type("s");
  ASSERT_TRUE(session->WaitForText("Quilbex - Sub Config Menu")) << session->Capture();
  session->Type("a");
  ASSERT_TRUE(session->WaitForText("Enter # of Users to list")) << session->Capture();
  session->Type("3");
  session->Press("Tab");
  session->Type("4");
  session->Press("Enter");
  ASSERT_TRUE(session->WaitForText("Enter Sub Bulletin Title")) << session->Capture();
  session->Press("Enter");
  ASSERT_TRUE(session->WaitForText("Quilbex - Sub Config Menu")) << session->Capture();
  EXPECT_EQ(session->Row(8), "[A]   3");
  session->Type("q");
  ASSERT_TRUE(session->WaitForText("Quilbex - Main Config Menu")) << session->Capture();
  QuitFromTheMainMenu(*session);
  EXPECT_EQ(SavedConfig(directory).ListLength[0], 3);
}

// A terminal sends Alt-Enter as ESC CR. Read as Escape and Enter it wiped the typed title
// and saved it empty; as the DOS key 0, 28 the typed line ignores it, and so do Shift-Tab
// (0, 15) and Alt-Backspace (0, 14).
TEST_F(MainMenuOnTerminal, AltEnterAfterATypedTitleKeepsTheTitle) {
  session->Type("s");
  ASSERT_TRUE(session->WaitForText("Quilbex - Sub Config Menu")) << session->Capture();
  session->Type("b");
  ASSERT_TRUE(session->WaitForText("Enter # of Users to list")) << session->Capture();
  session->Type("7");
  session->Press("Enter");
  ASSERT_TRUE(session->WaitForText("Enter Sub Bulletin Title")) << session->Capture();
  session->Type("Top Leechers");
  session->Press("M-Enter");
  session->Press("BTab");
  session->Press("M-BSpace");
  session->Type("!");
  ASSERT_TRUE(session->WaitForText("Top Leechers!")) << session->Capture();
  session->Press("Enter");
  ASSERT_TRUE(session->WaitForText("Quilbex - Sub Config Menu")) << session->Capture();
  session->Type("q");
  ASSERT_TRUE(session->WaitForText("Quilbex - Main Config Menu")) << session->Capture();
  QuitFromTheMainMenu(*session);
  const config::ConfigRecord saved = SavedConfig(directory);
  EXPECT_EQ(saved.Title[1].Text(), "Top Leechers!");
  EXPECT_EQ(saved.ListLength[1], 7);
}

// Ctrl-@ reaches the program as NUL, the DOS key 0, 3: a key like the others, never the
// break of Ctrl-C, so the edits made before it are saved. Ctrl-J is a control key as on
// DOS, not Enter: the typed title goes on after it.
TEST_F(MainMenuOnTerminal, CtrlAtAndCtrlJInATypedTitleLoseNothing) {
  session->Type("s");
  ASSERT_TRUE(session->WaitForText("Quilbex - Sub Config Menu")) << session->Capture();
  session->Type("c");
  ASSERT_TRUE(session->WaitForText("Enter # of Users to list")) << session->Capture();
  session->Type("6");
  session->Press("Enter");
  ASSERT_TRUE(session->WaitForText("Enter Sub Bulletin Title")) << session->Capture();
  session->Type("My");
  session->Press("C-j");
  session->Type("Title");
  session->Press("C-@");
  ASSERT_TRUE(session->WaitForText("MyTitle")) << session->Capture();
  session->Press("Enter");
  ASSERT_TRUE(session->WaitForText("Quilbex - Sub Config Menu")) << session->Capture();
  session->Press("C-@");
  session->Type("q");
  ASSERT_TRUE(session->WaitForText("Quilbex - Main Config Menu")) << session->Capture();
  session->Press("C-@");
  QuitFromTheMainMenu(*session);
  const config::ConfigRecord saved = SavedConfig(directory);
  EXPECT_EQ(saved.Title[2].Text(), "MyTitle");
  EXPECT_EQ(saved.ListLength[2], 6);
}

// The terminal's content after a resize is unknown; here it is wiped behind the program's
// back first, so only a repaint from the program's own screen brings the menu back.
TEST_F(MainMenuOnTerminal, ShrunkAndGrownBackTheMenuIsWholeAgain) {
  session->WriteToTerminal("\x1b[2J\x1b[Hgarbled");
  ASSERT_TRUE(session->WaitForText("garbled")) << session->Capture();
  session->Resize(60, 20);
  // Small, it shows what fits: the menu's rows 1 to 20, cut at column 60.
  ASSERT_TRUE(session->WaitForText("Quilbex - Main Config Menu")) << session->Capture();
  EXPECT_EQ(session->Row(18), "Enter your choice \u00BB");
  EXPECT_EQ(session->Capture().find("garbled"), std::string::npos) << session->Capture();
  session->Resize(80, 25);
  bool whole = false;
  for (int waited_ms = 0; waited_ms < 3000 && !whole; waited_ms += 50) {
    whole = session->Capture() == menu;
    if (!whole) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(whole) << session->Capture();
  EXPECT_EQ(session->CursorRow(), 18);
  EXPECT_EQ(session->CursorColumn(), 21);
  QuitFromTheMainMenu(*session);
}

TEST(ConfigModeEndToEnd, FirstStartRoundTripThroughTheDialogsAndSaveOnQ) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory directory(false);
  TmuxSession session(QUILBEX_BINARY, directory.path());

  // A first start: the defaults are saved and the main menu comes up.
  ASSERT_TRUE(session.WaitForText("Quilbex - Main Config Menu")) << session.Capture();
  EXPECT_EQ(session.Row(8), "[1]  No    --/---     N/A");
  EXPECT_EQ(session.Row(18), "Enter your choice \u00BB");
  EXPECT_EQ(session.CursorRow(), 18);
  EXPECT_EQ(session.CursorColumn(), 21);

  // Bulletin 1, with a slip mended by Backspace.
  ASSERT_NO_FATAL_FAILURE(testing::SetUpBulletinOne(session));

  // Home is G: the global dialog, the gallery, a refused header number, the colours.
  session.Press("Home");
  ASSERT_TRUE(session.WaitForText("Enter your RENEGADE Path-Name")) << session.Capture();
  session.Type("c:\\bbs\\renegade.dat");
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForText("Choose Header Number \u00BB")) << session.Capture();
  EXPECT_EQ(session.Row(24), "Choose Header Number \u00BB");
  EXPECT_EQ(session.Capture().find("RENEGADE Path-Name"), std::string::npos)
      << "the gallery covers the whole screen";
  if (GalleryShowsSampleTitle()) {
    EXPECT_NE(session.Capture().find("Top 10 Message Posters"), std::string::npos)
        << session.Capture();
  }
  // Two refused numbers are asked again in place: the gallery's rows stay as they were.
  const std::string gallery = session.Capture();
  auto gallery_rows = [](const std::string& pane) {
    std::size_t end = 0;
    for (int row = 0; row < 19 && end != std::string::npos; ++row) end = pane.find('\n', end + 1);
    return pane.substr(0, end);
  };
  for (const char* refused : {"12", "0"}) {
    session.Type(refused);
    ASSERT_TRUE(session.WaitForText(std::string("Choose Header Number \u00BB ") + refused))
        << session.Capture();
    session.Press("Enter");
    ASSERT_TRUE(session.WaitForText(gallery)) << session.Capture();
  }
  EXPECT_EQ(gallery_rows(session.Capture()), gallery_rows(gallery));
  EXPECT_EQ(session.Row(24), "Choose Header Number \u00BB");
  EXPECT_EQ(session.Row(25), "");
  EXPECT_EQ(session.CursorRow(), 24);
  session.Type("3");
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForText("This is a sample Bulletin Line :")) << session.Capture();
  for (const char* color : {"15", "0", "31", "7"}) {
    session.Type(color);
    session.Press("Enter");
  }
  ASSERT_TRUE(session.WaitForText("Quilbex - Main Config Menu")) << session.Capture();

  // Delete is S; F7 is A in the sub-bulletin menu; Page Down goes back.
  session.Press("DC");
  ASSERT_TRUE(session.WaitForText("Quilbex - Sub Config Menu")) << session.Capture();
  session.Press("F7");
  ASSERT_TRUE(session.WaitForText("Enter # of Users to list")) << session.Capture();
  session.Type("25");
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForText("Enter Sub Bulletin Title")) << session.Capture();
  session.Type("Top Up");
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForText("[A]   25    Top Up")) << session.Capture();
  session.Press("PageDown");
  ASSERT_TRUE(session.WaitForText("Quilbex - Main Config Menu")) << session.Capture();

  QuitFromTheMainMenu(session);
  config::ConfigRecord saved = SavedConfig(directory);
  EXPECT_EQ(saved.Active[0], 1);
  EXPECT_EQ(saved.Contents[0],
            config::ContentsBit(1) | config::ContentsBit(3) | config::ContentsBit(5));
  EXPECT_EQ(saved.FileName[0].Text(), "BUL1");
  EXPECT_EQ(saved.HostConfigPath.Text(), "C:\\BBS\\RENEGADE.DAT");
  EXPECT_EQ(saved.HeaderStyleNumber, 3);
  EXPECT_EQ(saved.RankColor, 15);
  EXPECT_EQ(saved.NameColor, 0);
  EXPECT_EQ(saved.PointColor, 31);
  EXPECT_EQ(saved.ScoreColor, 7);
  EXPECT_EQ(saved.ListLength[0], 25);
  EXPECT_EQ(saved.Title[0].Text(), "Top Up");
  EXPECT_EQ(saved.Active[1], 0);
  EXPECT_EQ(saved.Title[1].Text(), "Top Downloaders");
}

// Two sysops (or one in two windows) open /C in the same board directory: the second is
// told at once and changes nothing, so the first one's save is not undone; a nightly run
// meanwhile goes ahead without waiting for either.
TEST(ConfigModeEndToEnd, ASecondSessionInTheSameDirectoryIsToldAndTheFirstStillSaves) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory directory(false);
  testing::WriteBoardIn(directory.path(), testing::NumberedUsers("USER", 5, 1));
  testing::WriteConfigIn(directory.path(),
                         testing::ConfigWithBulletins({{1, "TOP", config::kAllContents}}));
  const std::string before = testing::ReadBytes(directory.File("QUILBEX.CFG"));

  TmuxSession first(std::string(QUILBEX_BINARY) + " /C", directory.path());
  ASSERT_TRUE(first.WaitForText("Quilbex - Main Config Menu")) << first.Capture();

  TmuxSession second(std::string(QUILBEX_BINARY) + " /C", directory.path());
  EXPECT_EQ(second.WaitForExit(), 2);
  std::string told = second.Capture();
  std::erase(told, '\n');  // the message wraps at column 80
  EXPECT_NE(told.find("Quilbex: a configuration session is already open in " +
                      std::filesystem::canonical(directory.path()).string() +
                      " (another quilbex /C there, held by process "),
            std::string::npos)
      << second.Capture();
  EXPECT_EQ(testing::ReadBytes(directory.File("QUILBEX.CFG")), before);

  testing::ChildRun nightly = testing::RunChild({directory.path(), {}, {}, {}, {}}, 5000);
  EXPECT_TRUE(nightly.exit.exited && nightly.exit.exit_code == 0) << nightly.errors;
  EXPECT_TRUE(testing::Exists(directory.File("BULLETIN/TOP.ANS")));

  // The first session goes on and its save holds.
  ASSERT_TRUE(testing::SetUpBulletin(first, '2', "b", "second")) << first.Capture();
  first.Type("q");
  EXPECT_EQ(first.WaitForExit(), 0);
  const std::string saved = testing::ReadBytes(directory.File("QUILBEX.CFG"));
  ASSERT_EQ(saved.size(), 261u);
  EXPECT_EQ(saved.substr(60, 7), std::string("\x06SECOND")) << "bulletin 2 file name at offset 60";
}

}  // namespace
}  // namespace quilbex
