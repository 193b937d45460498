// The real binary on a real terminal (tmux, 80x25) and without one: what a sysop or a
// nightly event sees when it starts a generation run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "config/config_file.h"
#include "files/files.h"
#include "support/board_files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

using testing::Exists;
using testing::ScratchDirectory;
using testing::TmuxSession;

// Whether some ESC "[" ... "m" in the pane sets attribute 5, blinking.
bool HasBlinkingSgr(const std::string& pane) {
  for (std::size_t at = pane.find("\x1b["); at != std::string::npos; at = pane.find("\x1b[", at + 1)) {
    std::size_t end = pane.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || pane[end] != 'm') continue;
    std::istringstream parameters(pane.substr(at + 2, end - at - 2));
    for (std::string parameter; std::getline(parameters, parameter, ';');) {
      if (parameter == "5") return true;
    }
  }
  return false;
}

void WriteBoardAndConfig(bool with_host_path = true) {
  testing::WriteTestBoard({{"SYSOP", 1234, 10, 8, 1, 0}, {"ALICE", 99, 5, 200, 29, 0}});
  config::ConfigRecord config = testing::TestBoardConfig();
  if (!with_host_path) config.HostConfigPath.Assign("");
  config.Active[0] = 1;
  config.FileName[0].Assign("TOP");
  config.Contents[0] = config::kAllContents;
  ASSERT_TRUE(config::SaveConfig(config));
}

class OnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(OnTerminal, GenerationRunShowsCompletionOnRow17AndLeavesTheCursorOnRow18) {
  ScratchDirectory scratch;
  WriteBoardAndConfig();
  TmuxSession session(QUILBEX_BINARY, scratch.path());
  ASSERT_TRUE(session.WaitForText("OutPut Completed")) << session.Capture();
  std::string row17 = session.Row(17);
  // Columns 28 to 47; the two squares are three bytes each in UTF-8.
  EXPECT_EQ(row17, std::string(27, ' ') + "\u25A0 OutPut Completed \u25A0");
  EXPECT_TRUE(HasBlinkingSgr(session.CaptureWithColors()))
      << "it blinks";
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.CursorRow(), 18);
  EXPECT_EQ(session.CursorColumn(), 1);
  EXPECT_NE(session.Row(13).find("Quilbex version 1.0"), std::string::npos) << "splash stays";
  EXPECT_TRUE(Exists("BULLETIN/TOP.ANS"));
  EXPECT_TRUE(Exists("BULLETIN/TOP.MSG"));
  EXPECT_FALSE(Exists("TOPUPL.$$$"));
}

TEST_F(OnTerminal, FailureStandsWhereTheCompletionWouldAndExitsWith2) {
  ScratchDirectory scratch;
  WriteBoardAndConfig(/*with_host_path=*/false);
  TmuxSession session(QUILBEX_BINARY, scratch.path());
  ASSERT_TRUE(session.WaitForText("No host configuration file is set")) << session.Capture();
  EXPECT_EQ(session.Row(17).rfind("No host configuration file is set", 0), 0u) << session.Row(17);
  EXPECT_EQ(session.WaitForExit(), 2);
  EXPECT_EQ(session.Capture().find("OutPut Completed"), std::string::npos);
}

TEST_F(OnTerminal, AFailureOnTheTerminalIsAlsoInTheLogThatStandardErrorGoesTo) {
  ScratchDirectory scratch;
  WriteBoardAndConfig(/*with_host_path=*/false);
  TmuxSession session(std::string(QUILBEX_BINARY) + " 2>>QUILBEX.LOG", scratch.path());
  ASSERT_TRUE(session.WaitForText("No host configuration file is set")) << session.Capture();
  EXPECT_EQ(session.WaitForExit(), 2);
  EXPECT_NE(testing::ReadBytes(scratch.File("QUILBEX.LOG")).find("No host configuration file is set"),
            std::string::npos);
}

// A bulletin named with an accented letter (CAF\x82, as /C stores é): the screen and the
// log each name it in their own encoding, stored name and resolved path alike.
TEST_F(OnTerminal, AnAccentedNameIsShownAndLoggedInOneEncodingEach) {
  ScratchDirectory scratch;
  WriteBoardAndConfig();
  config::ConfigRecord config = testing::TestBoardConfig();
  config.Active[0] = 1;
  config.FileName[0].Assign("CAF\x82");
  config.Contents[0] = config::kAllContents;
  ASSERT_TRUE(config::SaveConfig(config));
  std::filesystem::create_directories("BULLETIN/CAF\xC3\xA9.ANS");  // in the way
  TmuxSession session(std::string(QUILBEX_BINARY) + " 2>>QUILBEX.LOG", scratch.path());
  ASSERT_TRUE(session.WaitForText("CAF\u00E9.ANS")) << session.Capture();
  EXPECT_EQ(session.WaitForExit(), 2);
  const std::string shown = session.Capture();
  EXPECT_EQ(shown.find("\u251C"), std::string::npos) << "no UTF-8 read as code page 437: " << shown;
  const std::string log = testing::ReadBytes(scratch.File("QUILBEX.LOG"));
  EXPECT_NE(log.find("CAF\xC3\xA9.ANS ("), std::string::npos) << log;
  EXPECT_NE(log.find("/BULLETIN/CAF\xC3\xA9.ANS)"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x82'), std::string::npos) << "no raw code page 437 byte: " << log;
  EXPECT_EQ(log.find("\xE2\x94\x9C"), std::string::npos) << log;
}

// Ctrl-C in the pause after the completion text, with the splash still up: every
// bulletin is in place, so the run has succeeded, and the break says so.
TEST_F(OnTerminal, CtrlCInTheFinalPauseEndsWithSuccess) {
  ScratchDirectory scratch;
  WriteBoardAndConfig();
  // The shell around the program gets the interrupt too: it only notes it, and still
  // reports the program's exit code.
  TmuxSession session(std::string("trap true INT; ") + QUILBEX_BINARY + " 2>>QUILBEX.LOG",
                      scratch.path());
  ASSERT_TRUE(session.WaitForText("OutPut Completed")) << session.Capture();
  session.Press("C-c");
  EXPECT_EQ(session.WaitForExit(), 0);
  const std::string log = testing::ReadBytes(scratch.File("QUILBEX.LOG"));
  EXPECT_EQ(log, "Quilbex: interrupted by Ctrl-C after the run: every bulletin was written\n");
  EXPECT_EQ(testing::ReadBytes("BULLETIN/TOP.ANS").substr(0, 4), "\x1b[2J");
  EXPECT_TRUE(Exists("BULLETIN/TOP.MSG"));
}

TEST_F(OnTerminal, UnrecognisedOptionPrintsTheMessageAndOneEmptyRow) {
  ScratchDirectory scratch;
  WriteBoardAndConfig();
  TmuxSession session(std::string("clear; ") + QUILBEX_BINARY + " /x", scratch.path());
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(session.Row(1), "Option NOT recognized - Type 'QUILBEX /?' for some help!");
  EXPECT_EQ(session.Row(2), "");
  EXPECT_EQ(session.CursorRow(), 3);
}

// Starts the binary without a terminal; its pid.
pid_t StartWithoutTerminal(const std::string& directory) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(120);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(120);
    if (std::freopen("/dev/null", "r", stdin) == nullptr) ::_exit(120);
    ::execl(QUILBEX_BINARY, QUILBEX_BINARY, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  return pid;
}

TEST(WithoutTerminal, SecondRunInTheSameDirectoryWaitsForTheFirst) {
  ScratchDirectory scratch;
  WriteBoardAndConfig();
  std::string before_listing;
  {
    files::DirectoryLock held;  // stands for a run that is still working
    ASSERT_TRUE(held.Acquire(scratch.path(), std::chrono::seconds(5)));
    pid_t pid = StartWithoutTerminal(scratch.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "it waits for the lock";
    EXPECT_FALSE(Exists("BULLETIN/TOP.ANS"));
    EXPECT_FALSE(Exists("TOPUPL.$$$"));
    held.Release();
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_TRUE(Exists("BULLETIN/TOP.ANS"));
  // Nothing left behind but the lock file.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 5u) << "QUILBEX.CFG, RENEGADE.DAT, DATA, BULLETIN, .quilbex.lock";
}

}  // namespace
}  // namespace quilbex
