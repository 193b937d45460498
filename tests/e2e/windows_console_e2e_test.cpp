// The Windows build in a real terminal: quilbex.exe /C under Wine in an 80x25 tmux pane,
// its console drawn and its keys read through the Windows console API. Run by
// tools/windows/test_windows.sh, which names the program and the Wine to run it with
// (QUILBEX_WINDOWS_BINARY, QUILBEX_WINE); skipped without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/config_file.h"
#include "config/config_record.h"
#include "support/board_files.h"
#include "support/config_mode_steps.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace quilbex {
namespace {

using testing::ScratchDirectory;
using testing::TmuxSession;

// The command line that starts quilbex.exe with `arguments`, or "" when there is none.
std::string WineCommand(const std::string& arguments) {
  const char* binary = std::getenv("QUILBEX_WINDOWS_BINARY");
  const char* wine = std::getenv("QUILBEX_WINE");
  const char* prefix = std::getenv("WINEPREFIX");
  if (binary == nullptr || wine == nullptr || prefix == nullptr) return "";
  // Wine leaves the terminal's own Ctrl-C on, so the shell around the program gets the
  // interrupt too: it only notes it, and still reports the program's exit code.
  return std::string("trap true INT; WINEDEBUG=-all WINEPREFIX='") + prefix + "' '" + wine +
         "' '" + binary + "' " + arguments;
}

// The Windows name of a POSIX path: Wine's drive Z: is the POSIX root.
std::string WindowsName(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

config::ConfigRecord SavedConfig(const ScratchDirectory& directory) {
  std::string file = testing::ReadBytes(directory.File("QUILBEX.CFG"));
  config::ConfigRecordBytes bytes{};
  EXPECT_EQ(file.size(), config::kConfigRecordSize);
  std::copy_n(file.begin(), std::min(file.size(), bytes.size()), bytes.begin());
  return config::DecodeConfigRecord(bytes);
}

// Wine's first start in a prefix can take a while.
constexpr int kFirstScreenWaitMs = 20000;

TEST(WindowsConsoleEndToEnd, MenusDrawnAndFunctionKeysReadThroughTheConsoleAndSavedOnQ) {
  const std::string command = WineCommand("/C");
  if (command.empty()) GTEST_SKIP() << "no Windows build to run (tools/windows/test_windows.sh)";
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory directory(false);
  TmuxSession session(command, directory.path());
  ASSERT_TRUE(session.WaitForText("Quilbex - Main Config Menu", kFirstScreenWaitMs))
      << session.Capture();
  EXPECT_EQ(session.Row(8), "[1]  No    --/---     N/A");
  EXPECT_EQ(session.Row(18), "Enter your choice \u00BB") << "code page 437 glyphs as Unicode";
  EXPECT_EQ(session.CursorRow(), 18);
  EXPECT_EQ(session.CursorColumn(), 21);

  ASSERT_NO_FATAL_FAILURE(testing::SetUpBulletinOne(session));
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
  session.Type("q");
  std::optional<int> exit_code = session.WaitForExit();
  ASSERT_TRUE(exit_code.has_value()) << session.Capture();
  EXPECT_EQ(*exit_code, 0);

  config::ConfigRecord saved = SavedConfig(directory);
  EXPECT_EQ(saved.Active[0], 1);
  EXPECT_EQ(saved.Contents[0],
            config::ContentsBit(1) | config::ContentsBit(3) | config::ContentsBit(5));
  EXPECT_EQ(saved.FileName[0].Text(), "BUL1");
  EXPECT_EQ(saved.ListLength[0], 25);
  EXPECT_EQ(saved.Title[0].Text(), "Top Up");
}

TEST(WindowsConsoleEndToEnd, CtrlCEndsWith255AndSavesNothing) {
  const std::string command = WineCommand("/C");
  if (command.empty()) GTEST_SKIP() << "no Windows build to run (tools/windows/test_windows.sh)";
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory directory(false);
  TmuxSession session(command, directory.path());
  ASSERT_TRUE(session.WaitForText("Quilbex - Main Config Menu", kFirstScreenWaitMs))
      << session.Capture();
  ASSERT_NO_FATAL_FAILURE(testing::OpenBulletinOne(session));
  const std::string first_start = testing::ReadBytes(directory.File("QUILBEX.CFG"));
  session.Press("C-c");
  std::optional<int> exit_code = session.WaitForExit();
  ASSERT_TRUE(exit_code.has_value()) << session.Capture();
  EXPECT_EQ(*exit_code, 255);
  EXPECT_EQ(testing::ReadBytes(directory.File("QUILBEX.CFG")), first_start);
}

// The scheduled line of the README, in a console as the Task Scheduler's cmd has one: the
// failure is drawn on the screen and kept in the log, in UTF-8 there (the host file's name
// holds 0x82, é).
TEST(WindowsConsoleEndToEnd, TheScheduledLineKeepsAFailureInItsLog) {
  const char* binary = std::getenv("QUILBEX_WINDOWS_BINARY");
  if (WineCommand("").empty()) GTEST_SKIP() << "no Windows build to run (tools/windows/test_windows.sh)";
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory directory(false);
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign("NOHOST\x82.DAT");
  config::ConfigRecordBytes bytes = config::EncodeConfigRecord(config);
  testing::WriteBytes(directory.File("QUILBEX.CFG"), std::string(bytes.begin(), bytes.end()));
  const std::string board = WindowsName(directory.path());
  const std::string line = "cd /d " + board + " && " + WindowsName(binary) + " 2>>" + board +
                           "\\QUILBEX.LOG";
  const std::string command = std::string("trap true INT; WINEDEBUG=-all WINEPREFIX='") +
                              std::getenv("WINEPREFIX") + "' '" + std::getenv("QUILBEX_WINE") +
                              "' cmd /c '" + line + "'";
  TmuxSession session(command, directory.path());
  ASSERT_TRUE(session.WaitForText("NOHOST\u00E9.DAT", kFirstScreenWaitMs)) << session.Capture();
  std::optional<int> exit_code = session.WaitForExit();
  ASSERT_TRUE(exit_code.has_value()) << session.Capture();
  EXPECT_EQ(*exit_code, 2);
  const std::string log = testing::ReadBytes(directory.File("QUILBEX.LOG"));
  EXPECT_NE(log.find("NOHOST\xC3\xA9.DAT ("), std::string::npos) << "log: " << log;
  EXPECT_NE(log.find("NOHOST\xC3\xA9.DAT)"), std::string::npos) << "log: " << log;
  EXPECT_EQ(log.find('\x82'), std::string::npos) << "log: " << log;
  EXPECT_EQ(log.find("\xE2\x94\x9C"), std::string::npos) << "log: " << log;
}

// Ctrl-C in the pause after the completion text: every bulletin is in place, so the
// control handler ends the run with 0, says so in the log, and leaves no lock file.
TEST(WindowsConsoleEndToEnd, CtrlCInTheFinalPauseEndsWithSuccess) {
  const std::string command = WineCommand("2>>QUILBEX.LOG");
  if (command.empty()) GTEST_SKIP() << "no Windows build to run (tools/windows/test_windows.sh)";
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory directory;
  testing::WriteTestBoard({{"SYSOP", 1234, 10, 8, 1, 0}, {"ALICE", 99, 5, 200, 29, 0}});
  config::ConfigRecord config = testing::TestBoardConfig();
  config.Active[0] = 1;
  config.FileName[0].Assign("TOP");
  config.Contents[0] = config::kAllContents;
  ASSERT_TRUE(config::SaveConfig(config));
  TmuxSession session(command, directory.path());
  ASSERT_TRUE(session.WaitForText("OutPut Completed", kFirstScreenWaitMs)) << session.Capture();
  session.Press("C-c");
  std::optional<int> exit_code = session.WaitForExit();
  ASSERT_TRUE(exit_code.has_value()) << session.Capture();
  EXPECT_EQ(*exit_code, 0);
  const std::string log = testing::ReadBytes(directory.File("QUILBEX.LOG"));
  EXPECT_NE(log.find("interrupted by Ctrl-C after the run: every bulletin was written"),
            std::string::npos)
      << log;
  EXPECT_FALSE(testing::Exists(directory.File(".quilbex.lock")));
}

}  // namespace
}  // namespace quilbex
