// What the standard streams mean for a run: drawing, and messages on standard error.
#include "process/streams.h"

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
  // In these rows draw_screen follows output alone, true for kTerminal and false otherwise.
  // messages_to_errors needs both streams: without a drawn screen it is true whatever errors is,
  // and with one it is true for kFile and kPipe but false for kTerminal and kOther.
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

TEST(StreamUse, ALocaleNamesWhatItsTerminalShows) {
  using E = TextEncoding;
  struct Case {
    const char* locale;
    TextEncoding encoding;
  };
  // The encoding comes from the part after the dot. Case, the hyphen in UTF-8 and a trailing @
  // modifier make no difference, so "de_DE.utf-8@euro" is kUtf8. A name without that part, or with
  // one not known here such as KOI8-R, falls back to kAscii.
  const Case cases[] = {
      {"en_US.UTF-8", E::kUtf8},
      {"C.UTF-8", E::kUtf8},
      {"C.utf8", E::kUtf8},
      {"de_DE.utf-8@euro", E::kUtf8},
      {"C", E::kAscii},
      {"POSIX", E::kAscii},
      {"en_US", E::kAscii},
      {"de_DE@euro", E::kAscii},
      {"en_US.ISO-8859-1", E::kAscii},
      {"ru_RU.KOI8-R", E::kAscii},
      {"en_US.IBM437", E::kCp437},
      {"en_US.cp437", E::kCp437},
      {"", E::kAscii},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(EncodingOfLocale(c.locale), c.encoding);
  }
  // A null locale is accepted and gives the same answer as the empty string.
  EXPECT_EQ(EncodingOfLocale(nullptr), E::kAscii);
}

}  // namespace
}  // namespace quilbex::process
