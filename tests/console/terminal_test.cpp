// The real terminal session, run in a tmux pane: raw mode taken only when the screen is
// drawn or a key is read, and the terminal's settings back on every way out.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tests/build_tree.h"

namespace quilbex::console {
namespace {

using testing::ScratchDirectory;
using testing::TmuxSession;

// Records the terminal's settings before and after the program, keeping its exit code.
std::string AroundProgram(const std::string& program_and_arguments) {
  return "stty -g > before.stty; " + program_and_arguments +
         "; code=$?; stty -g > after.stty; (exit $code)";
}

std::string Binary() { return std::string("'") + QUILBEX_BINARY + "'"; }

// Configuration mode waits for its first key once QUILBEX.CFG is written; give it a moment
// more to take the keyboard.
bool WaitUntilWaitingForAKey(const ScratchDirectory& scratch) {
  for (int waited_ms = 0; waited_ms < 5000; waited_ms += 20) {
    if (testing::Exists(scratch.File("QUILBEX.CFG"))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void ExpectSettingsRestored(const ScratchDirectory& scratch) {
  std::string before = testing::ReadBytes(scratch.File("before.stty"));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(testing::ReadBytes(scratch.File("after.stty")), before);
}

class TerminalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  ScratchDirectory scratch{false};
};

TEST_F(TerminalSessionTest, CtrlCIsAUserBreakAndTheTerminalIsRestored) {
  TmuxSession session(AroundProgram(Binary() + " /C"), scratch.path());
  ASSERT_TRUE(WaitUntilWaitingForAKey(scratch));
  session.Press("C-c");
  EXPECT_EQ(session.WaitForExit(), 255);
  ExpectSettingsRestored(scratch);
  // Said on a line of its own below the menu's prompt; the shell goes on below it.
  EXPECT_EQ(session.Row(19), "Quilbex: interrupted; QUILBEX.CFG not changed.") << session.Capture();
  EXPECT_EQ(session.CursorRow(), 20);
  EXPECT_EQ(session.CursorColumn(), 1);
}

TEST_F(TerminalSessionTest, LeavingNormallyRestoresTheTerminalWithTheCursorWhereTheScreenHasIt) {
  TmuxSession session(AroundProgram(Binary() + " /C"), scratch.path());
  ASSERT_TRUE(WaitUntilWaitingForAKey(scratch));
  session.Type("Q");
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectSettingsRestored(scratch);
  EXPECT_EQ(session.CursorRow(), 1);  // the menu clears the screen before it ends
  EXPECT_EQ(session.CursorColumn(), 1);
}

// A hole of blank records: a run reads for seconds, and costs no disk space.
constexpr std::uint64_t kSlowRunBlankRecords = 4000000;

TEST_F(TerminalSessionTest, CtrlCEndsAGenerationRunAtOnceAndKeepsTheOldBulletins) {
  const config::ConfigRecord config =
      testing::ConfigWithBulletins({{1, "TOP", config::kAllContents}});
  testing::WriteBoardIn(scratch.path(), testing::NumberedUsers("OLD", 12, 1));
  testing::WriteConfigIn(scratch.path(), config);
  testing::ChildRun earlier = testing::RunChild({scratch.path(), {}, {}, {}, {}});
  ASSERT_TRUE(earlier.exit.exited && earlier.exit.exit_code == 0) << earlier.errors;
  testing::ReplaceUserFileIn(scratch.path(), testing::NumberedUsers("NEW", 12, 2),
                             kSlowRunBlankRecords);
  const testing::FileSnapshot old_bulletins = testing::SnapshotBulletins(scratch.path());

  // The terminal interrupts its whole foreground group: the shell around the program
  // catches it (and so leaves it at its default in the program) to live on and tell.
  TmuxSession session("trap : INT; " + AroundProgram(Binary()), scratch.path());
  ASSERT_TRUE(session.WaitForText("Quilbex version 1.0")) << session.Capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // well inside USERS.DAT
  const auto pressed = std::chrono::steady_clock::now();
  session.Press("C-c");
  EXPECT_EQ(session.WaitForExit(), 255);
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(2)) << "at once";
  // The splash is cleared first: the message stands at the top, alone.
  EXPECT_EQ(session.Row(1), "Quilbex: interrupted by Ctrl-C; the bulletins were not changed")
      << session.Capture();
  EXPECT_EQ(session.Capture().find("Quilbex version 1.0"), std::string::npos)
      << session.Capture();
  ExpectSettingsRestored(scratch);
  EXPECT_EQ(testing::DescribeChanges(old_bulletins, testing::SnapshotBulletins(scratch.path())), "");
  EXPECT_EQ(testing::LeftoverFiles(scratch.path()), std::vector<std::string>{});
}

struct SignalCase {
  const char* name;
  int signal_number;
  int exit_code;
};

TEST_F(TerminalSessionTest, SignalsRestoreTheTerminalAndEnd) {
  const SignalCase cases[] = {
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
      // Ctrl-C on the keyboard is a user break (255); a SIGINT sent by kill() is a signal.
      {"SIGINT", SIGINT, 128 + SIGINT},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory run(false);
    TmuxSession session(AroundProgram("sh -c 'echo $$ > quilbex.pid; exec " + Binary() + " /C'"),
                        run.path());
    ASSERT_TRUE(WaitUntilWaitingForAKey(run));
    int pid = 0;
    std::ifstream(run.File("quilbex.pid")) >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.signal_number), 0);
    EXPECT_EQ(session.WaitForExit(), c.exit_code);
    ExpectSettingsRestored(run);
  }
}

TEST_F(TerminalSessionTest, TextPrintedWithoutAScreenIsLeftAlone) {
  testing::WriteBytes(scratch.File("QUILBEX.CFG"), std::string(261, '\0'));  // not a first start
  TmuxSession session(AroundProgram(Binary() + " '/?'"), scratch.path());
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_NE(session.Capture().find("quilbex /C"), std::string::npos);
  ExpectSettingsRestored(scratch);
}

// Configuration mode on a terminal screen whose keys would come from a pipe or a file:
// refused with a message, where it once read keys that nobody typed (and ended in a
// silent break at the end of the input). The terminal is never touched.
TEST_F(TerminalSessionTest, KeysFromAPipeOrAFileAreRefusedAndTheTerminalIsLeftAlone) {
  const struct {
    const char* name;
    std::string command;
  } cases[] = {
      {"a pipe of keys", "printf 'xyQ' | " + Binary() + " /C"},
      {"the end of input at once", Binary() + " /C < /dev/null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory run(false);
    TmuxSession session(AroundProgram(c.command), run.path());
    EXPECT_EQ(session.WaitForExit(), 2);
    EXPECT_NE(session.Capture().find("reads its keys from a terminal"), std::string::npos)
        << session.Capture();
    ExpectSettingsRestored(run);
  }
}

}  // namespace
}  // namespace quilbex::console
