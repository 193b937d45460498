// quilbex --show from the real binary on the demo board: each bulletin equals iconv's
// UTF-8 of its .ANS without the screen clear.
#include <gtest/gtest.h>

#include <string>

#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

using testing::RunShell;
using testing::ShellQuote;

// The demo board in `scratch`, its bulletins written; `quilbex` is the command that runs
// the program on it.
void WriteDemoBoard(const testing::ScratchDirectory& scratch, std::string& quilbex) {
  const std::string board = ShellQuote(scratch.path());
  ASSERT_EQ(RunShell(ShellQuote(std::string(QUILBEX_BUILD_DIR) + "/make_board") + " " + board +
                     " 300 --config >/dev/null")
                .exit_code,
            0);
  quilbex = "QUILBEX_DRIVE_C=" + board + " " + ShellQuote(QUILBEX_BINARY);
  ASSERT_EQ(RunShell(quilbex + " </dev/null >/dev/null").exit_code, 0);
}

TEST(ShowEndToEnd, EachDemoBulletinEqualsIconvWithoutTheScreenClear) {
  if (!testing::CommandAvailable("iconv")) GTEST_SKIP() << "iconv is not installed";
  testing::ScratchDirectory scratch;
  std::string quilbex;
  ASSERT_NO_FATAL_FAILURE(WriteDemoBoard(scratch, quilbex));

  // A pipe gets UTF-8 whatever the locale.
  testing::ShellRun listed = RunShell("LC_ALL=C " + quilbex + " --show");
  ASSERT_EQ(listed.exit_code, 0);
  int shown = 0;
  for (const std::string& name : testing::SortedNames(scratch.File("BULLETIN"))) {
    if (name.size() < 5 || name.substr(name.size() - 4) != ".ANS") continue;
    const std::string base = name.substr(0, name.size() - 4);
    SCOPED_TRACE(base);
    EXPECT_NE(listed.output.find(": " + base + ", lists"), std::string::npos) << listed.output;
    testing::ShellRun show = RunShell("LC_ALL=C " + quilbex + " --show " + ShellQuote(base));
    ASSERT_EQ(show.exit_code, 0);
    testing::ShellRun iconv = RunShell("iconv -f CP437 -t UTF-8 " +
                                       ShellQuote(scratch.File("BULLETIN/" + name)));
    ASSERT_EQ(iconv.exit_code, 0);
    std::string expected = iconv.output;
    for (std::size_t at; (at = expected.find("\x1b[2J")) != std::string::npos;) expected.erase(at, 4);
    EXPECT_EQ(show.output, expected);
    ++shown;
  }
  EXPECT_EQ(shown, 5) << "the demo board has five bulletins";
}

// On a real terminal: the C locale gets the boxes in ASCII, a narrow one hears why the
// lines wrap; each says so under the bulletin.
TEST(ShowEndToEnd, ATerminalGetsWhatItCanShowAndHearsWhatItCannot) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testing::ScratchDirectory scratch;
  std::string quilbex;
  ASSERT_NO_FATAL_FAILURE(WriteDemoBoard(scratch, quilbex));
  struct Case {
    const char* name;
    std::string command;
    const char* note;       // the note's words, its lines joined
    bool ascii;             // no glyph beyond ASCII on the pane
  };
  const Case cases[] = {
      {"the C locale", "LC_ALL=C " + quilbex + " --show TOPFILES", "drawn in ASCII", true},
      {"UTF-8 at 60 columns", "stty cols 60; LC_ALL=C.UTF-8 " + quilbex + " --show TOPFILES",
       "this terminal is 60 columns wide", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TmuxSession session(c.command, scratch.path());
    ASSERT_EQ(session.WaitForExit(), 0);
    std::string pane = session.Capture();
    std::string joined;
    for (char ch : pane) {
      if (ch != '\n') joined += ch;
    }
    EXPECT_NE(joined.find(c.note), std::string::npos) << pane;
    bool beyond_ascii = false;
    for (char ch : pane) beyond_ascii = beyond_ascii || static_cast<unsigned char>(ch) >= 0x80;
    EXPECT_EQ(beyond_ascii, !c.ascii) << pane;
    if (c.ascii) {
      EXPECT_NE(pane.find(". JULIE WILSON."), std::string::npos) << pane;
    }
  }
}

}  // namespace
}  // namespace quilbex
