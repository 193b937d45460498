// The command line: the first word, its option letter, and the mode it gives.
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace quilbex::driver {
namespace {

struct DispatchCase {
  std::vector<std::string> arguments;
  Mode mode;
};

TEST(DispatchCommandLine, FirstMatchingRuleWins) {
  const DispatchCase cases[] = {
      {{}, Mode::kGeneration},
      {{"/c"}, Mode::kConfiguration},
      {{"-C"}, Mode::kConfiguration},
      {{"xc"}, Mode::kConfiguration},
      {{"ACE"}, Mode::kConfiguration},
      {{"/Config"}, Mode::kConfiguration},
      {{"cc"}, Mode::kConfiguration},
      {{"/?"}, Mode::kHelp},
      {{"-h"}, Mode::kHelp},
      {{"/Help"}, Mode::kHelp},
      {{"SH"}, Mode::kHelp},
      {{"/X"}, Mode::kRejectOption},
      {{"/x"}, Mode::kRejectOption},
      {{"/"}, Mode::kRejectOption},
      {{"-"}, Mode::kRejectOption},
      {{"a-b"}, Mode::kRejectOption},
      {{"C:/BBS"}, Mode::kRejectOption},
      {{"X"}, Mode::kGeneration},
      {{"BBS"}, Mode::kGeneration},
      {{"C:\\BBS"}, Mode::kGeneration},
      {{"X", "/C"}, Mode::kGeneration},       // only the first word counts
      {{"X /C"}, Mode::kGeneration},          // one argument holding two words
      {{"", "/C"}, Mode::kConfiguration},     // an empty word is no word
      {{"\t/c"}, Mode::kConfiguration},       // any code of 32 or less breaks words
      {{"/\xE9"}, Mode::kRejectOption},       // only a to z are upper-cased
      {{"--help"}, Mode::kHelp},              // three exact words beside the letters
      {{"--version"}, Mode::kVersion},
      {{"--version", "/C"}, Mode::kVersion},
      {{"X", "--version"}, Mode::kGeneration},
      {{"--check"}, Mode::kCheck},
      {{"--check", "/C"}, Mode::kCheck},
      {{"X", "--check"}, Mode::kGeneration},
      {{"--CHECK"}, Mode::kRejectOption},
      {{"--checks"}, Mode::kRejectOption},
      {{"--foo"}, Mode::kRejectOption},       // any other word starting "--"
      {{"--HELP"}, Mode::kRejectOption},
      {{"--Version"}, Mode::kRejectOption},
      {{"--help=all"}, Mode::kRejectOption},
      {{"--versions"}, Mode::kRejectOption},
      {{"--"}, Mode::kRejectOption},
      {{"--config"}, Mode::kRejectOption},
  };
  for (const DispatchCase& c : cases) {
    std::string first = FirstArgument(c.arguments);
    SCOPED_TRACE("first word: [" + first + "]");
    EXPECT_EQ(DispatchCommandLine(first), c.mode);
  }
}

TEST(FirstArgument, IsCutTo255Characters) {
  EXPECT_EQ(FirstArgument({std::string(300, 'x')}).size(), 255u);
  EXPECT_EQ(FirstArgument({"  lead", "more"}), "lead");
}

}  // namespace
}  // namespace quilbex::driver
