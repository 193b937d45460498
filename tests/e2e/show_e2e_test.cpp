// quilbex --show from the real binary on the demo board: each bulletin equals iconv's
// UTF-8 of its .ANS without the screen clear.
#include <gtest/gtest.h>

#include <string>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

using testing::RunShell;
using testing::ShellQuote;

// Builds a demo board in a scratch directory, has the program generate its bulletins there, then
// compares the output of --show for each .ANS with iconv's conversion of the same file.
TEST(ShowEndToEnd, EachDemoBulletinEqualsIconvWithoutTheScreenClear) {
  if (!testing::CommandAvailable("iconv")) GTEST_SKIP() << "iconv is not installed";
  testing::ScratchDirectory scratch;
  const std::string board = ShellQuote(scratch.path());
  ASSERT_EQ(RunShell(ShellQuote(std::string(QUILBEX_BUILD_DIR) + "/make_board") + " " + board +
                     " 300 --config >/dev/null")
                .exit_code,
            0);
  // The shell applies the assignment in front to that one command, so each run below gets the
  // scratch board.
  const std::string quilbex =
      "QUILBEX_DRIVE_C=" + board + " " + ShellQuote(QUILBEX_BINARY);
  ASSERT_EQ(RunShell(quilbex + " </dev/null >/dev/null").exit_code, 0);

  testing::ShellRun listed = RunShell(quilbex + " --show");
  ASSERT_EQ(listed.exit_code, 0);
  int shown = 0;
  for (const std::string& name : testing::SortedNames(scratch.File("BULLETIN"))) {
    // The length check comes first because size() - 4 would wrap around on a shorter name and make
    // substr throw. TOP.ANS gives TOP; TOP.MSG is skipped.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".ANS") continue;
    const std::string base = name.substr(0, name.size() - 4);
    SCOPED_TRACE(base);
    // The text on both sides keeps a name from matching inside a longer one.
    EXPECT_NE(listed.output.find(": " + base + ", lists"), std::string::npos) << listed.output;
    testing::ShellRun show = RunShell(quilbex + " --show " + ShellQuote(base));
    ASSERT_EQ(show.exit_code, 0);
    testing::ShellRun iconv = RunShell("iconv -f CP437 -t UTF-8 " +
                                       ShellQuote(scratch.File("BULLETIN/" + name)));
    ASSERT_EQ(iconv.exit_code, 0);
    std::string expected = iconv.output;
    // ESC [ 2 J is four bytes, unchanged by the conversion.
    for (std::size_t at; (at = expected.find("\x1b[2J")) != std::string::npos;) expected.erase(at, 4);
    EXPECT_EQ(show.output, expected);
    ++shown;
  }
  // Without this count, a directory holding no .ANS would pass with nothing compared.
  EXPECT_EQ(shown, 5) << "the demo board has five bulletins";
}

}  // namespace
}  // namespace quilbex
