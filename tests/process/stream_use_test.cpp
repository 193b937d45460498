// What the standard streams mean for a run: drawing, and messages on standard error.
#include "process/stream_use.h"

#include <gtest/gtest.h>

namespace quilbex::process {
namespace {

TEST(StreamUse, AConsoleRunWithStandardErrorSentAwayWritesItsMessagesThere) {
  using K = StreamKind;
  struct Case {
    const char* name;
    StreamKind output;
    StreamKind errors;
    bool draw_screen;
    bool messages_to_errors;
  };
  // Two rules run through these rows. The screen is drawn exactly when output is a terminal.
  // Messages go to standard error when output is not a terminal, or when errors is a file or a
  // pipe: kTerminal with kFile gives true and true, while kTerminal with kOther gives true and
  // false, since nobody would read them there.
  const Case cases[] = {
      {"a sysop at the console", K::kTerminal, K::kTerminal, true, false},
      {"scheduled: cmd /c ... 2>>QUILBEX.LOG", K::kTerminal, K::kFile, true, true},
      {"scheduled: errors into a pipe", K::kTerminal, K::kPipe, true, true},
      {"errors to NUL", K::kTerminal, K::kOther, true, false},
      {"no console: output to a file", K::kFile, K::kTerminal, false, true},
      {"no console at all", K::kOther, K::kOther, false, true},
      {"cron: everything into a pipe", K::kPipe, K::kPipe, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamUse use = DecideStreamUse(c.output, c.errors);
    EXPECT_EQ(use.draw_screen, c.draw_screen);
    EXPECT_EQ(use.messages_to_errors, c.messages_to_errors);
  }
}

}  // namespace
}  // namespace quilbex::process
