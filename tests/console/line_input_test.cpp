// Typed lines and numbers: editing keys, echo, the 126-character limit and number tokens.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_fixture.h"

namespace quilbex::console {
namespace {

// Runs scripted keys through ReadTypedLine and ReadNumber and checks both the result and what the
// screen shows. The fixture joins a keyboard script, a screen and the console that the functions
// read from and echo to. ReadNumber takes lines until one begins with a token that
// ParseNumberToken accepts and the optional check allows, and drops the rest of that line. When
// the script runs out in the middle of a line, UserBreak is thrown, which lets a test look at a
// half-edited line. Typing and prompt have different attributes, so a cell shows which of the two
// wrote it.
constexpr std::uint8_t kTyping = 3;
constexpr std::uint8_t kPrompt = 9;
// The function keys are numbered without a gap from F1, 59, so F7 is 65. That is also the letter
// A, which would land in the line if only the first of the key's two reads were skipped.
constexpr std::uint8_t kF7 = scan::kF1 + 6;

using quilbex::testing::Key;
using Terminal = quilbex::testing::ConsoleFixture;

struct LineCase {
  const char* name;
  std::string keys;
  std::string line;
};

TEST(ReadTypedLine, EditingKeysShapeTheLine) {
  // Control keys other than Backspace, Escape and Enter leave no trace in a typed line. At the
  // limit of 126, one Backspace leaves 125 characters, so y fits as the 126th and z is ignored.
  const LineCase cases[] = {
      {"plain", "abc\r", "abc"},
      {"empty", "\r", ""},
      {"spaces kept", " a b \r", " a b "},
      {"backspace erases the last", "ab\bc\r", "ac"},
      {"backspace on an empty line does nothing", "\b\bx\r", "x"},
      {"escape erases the whole line", "abc\x1b" "d\r", "d"},
      {"escape then nothing", "abc\x1b\r", ""},
      {"function key ignored, both reads", Key(kF7) + "a" + Key(scan::kDelete) + "\r", "a"},
      {"other control keys ignored", "a\tb\nc\ad\r", "abcd"},
      {"code page 437 bytes kept", "\x81\xAF\r", "\x81\xAF"},
      {"127 characters: the last ignored", std::string(127, 'x') + "\r", std::string(126, 'x')},
      {"at the limit, backspace makes room", std::string(126, 'x') + "\byz\r",
       std::string(125, 'x') + "y"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(c.keys);
    EXPECT_EQ(ReadTypedLine(t.console), c.line);
    // Keys that are ignored must still be read. One left in the script would turn up at the start
    // of the next line.
    EXPECT_EQ(t.keyboard.Remaining(), 0u);
  }
}

// Both reads use the same script, so the second shows that the first took nothing beyond its own
// Enter.
TEST(ReadTypedLine, EnterEndsTheLineAndLeavesTheRest) {
  Terminal t("ab\rcd\r");
  EXPECT_EQ(ReadTypedLine(t.console), "ab");
  EXPECT_EQ(ReadTypedLine(t.console), "cd");
}

TEST(ReadTypedLine, EchoesInTheCurrentAttributeAndEnterGoesToTheNextRow) {
  Terminal t("Hi\r");
  t.screen.MoveTo(5, 3);
  t.screen.SetAttribute(kTyping);
  ReadTypedLine(t.console);
  EXPECT_EQ(t.screen.At(5, 3), (Cell{'H', kTyping}));
  EXPECT_EQ(t.screen.At(6, 3), (Cell{'i', kTyping}));
  // Enter draws nothing: the cell after the text stays blank while the cursor goes to column 1 of
  // the next row.
  EXPECT_EQ(t.screen.At(7, 3).character, ' ');
  EXPECT_EQ(t.screen.Column(), 1);
  EXPECT_EQ(t.screen.Row(), 4);
}

TEST(ReadTypedLine, BackspaceAndEscapeBlankTheEchoedCells) {
  Terminal t("abc\b");
  t.screen.MoveTo(10, 2);
  t.screen.SetAttribute(kTyping);
  EXPECT_THROW(ReadTypedLine(t.console), UserBreak);  // the script ends mid-line
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 2, 10, 12), "ab ");
  // The erased cell is written as a blank in the current attribute, not just stepped over, and the
  // cursor stays on it so that the next character takes its place.
  EXPECT_EQ(t.screen.At(12, 2), (Cell{' ', kTyping}));
  EXPECT_EQ(t.screen.Column(), 12);

  Terminal e("abc\x1b");
  e.screen.MoveTo(10, 2);
  EXPECT_THROW(ReadTypedLine(e.console), UserBreak);
  EXPECT_EQ(quilbex::testing::ScreenText(e.screen, 2, 10, 12), "   ");
  EXPECT_EQ(e.screen.Column(), 10);
  EXPECT_EQ(e.screen.Row(), 2);
}

// Starting in column 79, a and b fill the row and c goes to column 1 of row 6. The first Backspace
// erases c, and the second has to step back to column 80 of row 5 to erase b.
TEST(ReadTypedLine, BackspaceGoesBackOverAWrappedRow) {
  Terminal t("abc\b\b");
  t.screen.MoveTo(79, 5);
  EXPECT_THROW(ReadTypedLine(t.console), UserBreak);
  EXPECT_EQ(t.screen.At(79, 5).character, 'a');
  EXPECT_EQ(t.screen.At(80, 5).character, ' ');
  EXPECT_EQ(t.screen.At(1, 6).character, ' ');
  EXPECT_EQ(t.screen.Column(), 80);
  EXPECT_EQ(t.screen.Row(), 5);
}

TEST(ReadTypedLine, CharactersPastTheLimitAreNotEchoed) {
  // The y and z are the 127th and 128th keys. If they were echoed, they would show in columns 47
  // and 48 of row 2.
  Terminal t(std::string(126, 'x') + "yz\r");
  ReadTypedLine(t.console);
  // 126 characters from column 1 fill row 1 and 46 cells of row 2.
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 2, 46, 48), "x  ");
}

struct TokenCase {
  const char* token;
  // Empty when the token is no number or lies outside its range.
  std::optional<std::int64_t> value;
};

TEST(ParseNumberToken, DecimalAndHexadecimalWithinTheirRanges) {
  // The two notations have different ranges: decimal stops at 2147483647 either side of zero,
  // while hexadecimal goes up to $FFFFFFFF. That is why the value is 64 bits wide and $FFFFFFFF
  // stays positive instead of turning into -1. The range is judged by value and not by length, so
  // the nine digits of $000000001 are accepted. A sign goes before the '$'.
  const TokenCase cases[] = {
      {"3", 3},
      {"+7", 7},
      {"-1", -1},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", 0xFFFFFFFFLL},
      {"$100000000", std::nullopt},
      {"$000000001", 1},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"$1G", std::nullopt},
      {"1$F", std::nullopt},
      {"++1", std::nullopt},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(ParseNumberToken(c.token), c.value);
  }
}

struct NumberCase {
  const char* name;
  std::string keys;
  std::uint8_t stored;
};

TEST(ReadNumber, StoresTheLowByteOfTheFirstToken) {
  // The stored byte is the value modulo 256: 300 leaves 44, 256 leaves 0 and -1 becomes 255. A Tab
  // enters the line as a blank, so Backspace can remove it again and 3, Tab, Backspace, 4 is 34. A
  // function key enters nothing, so it does not separate 1 from 2.
  const NumberCase cases[] = {
      {"alone", "3\r", 3},
      {"second number discarded", "3 4\r", 3},
      {"leading blanks and plus", "   +12\r", 12},
      {"empty lines skipped", "\r\r  \r5\r", 5},
      {"256", "256\r", 0},
      {"300", "300\r", 44},
      {"-1", "-1\r", 255},
      {"hex", "$1F\r", 31},
      {"hex lower case", "$ff\r", 255},
      {"largest hex", "$FFFFFFFF\r", 255},
      {"edited with backspace", "9\b42\r", 42},
      {"letters asked again", "abc\r7\r", 7},
      {"2^31 asked again", "2147483648\r9\r", 9},
      {"lone sign asked again", "-\r$\r8\r", 8},
      {"Tab ends the token", "3\t4\r", 3},
      {"Ctrl-A ends the token", "3\x01" "4\r", 3},
      {"Ctrl-Z ends the token", "12\x1a" "9\r", 12},
      {"a Tab before the token is skipped", "\t7\r", 7},
      {"a line of Tabs is skipped", "\t\t\r6\r", 6},
      {"backspace takes back a Tab", "3\t\b4\r", 34},
      {"a function key is no blank", "1" + Key(kF7) + "2\r", 12},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(c.keys);
    EXPECT_EQ(LowByte(ReadNumber(t.console, "N\xAF ", kPrompt)), c.stored);
    EXPECT_EQ(t.keyboard.Remaining(), 0u);
  }
}

// Every control key a person can type ends a number as a space does; each shows as a blank.
TEST(ReadNumber, EveryControlKeyEndsTheToken) {
  // Code 0 is left out, since it begins the two reads of a function key.
  for (int code = 1; code < 32; ++code) {
    if (code == control::kCtrlC || code == control::kBackspace ||
        code == control::kCarriageReturn || code == control::kEscape) {
      continue;  // a break, and the three editing keys
    }
    SCOPED_TRACE(code);
    Terminal t(std::string("3") + static_cast<char>(code) + "4\r");
    t.screen.SetAttribute(kTyping);
    EXPECT_EQ(ReadNumber(t.console, "", kPrompt), 3);
    // The control key takes up one cell, so the 4 stands in column 3. It is echoed although it
    // does not count.
    EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 1, 1, 4), "3 4 ");
  }
}

TEST(ReadNumber, AskAgainReplacesThePromptOnTheNextRowForEveryLineWithoutAnAnswer) {
  Terminal t("\r12\rx\r4\r");
  int asked_again = 0;
  EXPECT_EQ(ReadNumber(t.console, "Number \xAF ", kPrompt,
                       [](std::int64_t value) { return value < 10; },
                       [&] {
                         // The callback takes over placing the cursor. Without this move the 12
                         // would be echoed on row 2, and the check for a blank row below would
                         // fail.
                         ++asked_again;
                         t.screen.MoveTo(1, 1);
                       }),
            4);
  EXPECT_EQ(asked_again, 3);  // the empty line, 12 and x
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 2, 1, 80), std::string(80, ' '));  // no prompt written on a new row
}

TEST(ReadNumber, RestOfTheLineDoesNotReachTheNextRead) {
  // The 4 is dropped with its line. If it stayed behind, the second call would return 4 instead of
  // 5.
  Terminal t("3 4\r5\r");
  EXPECT_EQ(ReadNumber(t.console, "", kPrompt), 3);
  EXPECT_EQ(ReadNumber(t.console, "", kPrompt), 5);
}

TEST(ReadNumber, EnterAloneMovesDownAndKeepsWaiting) {
  Terminal t("\r\r7\r");
  t.screen.SetAttribute(kPrompt);
  // The caller writes the first prompt itself; ReadNumber uses its own copy only to ask again
  // after a wrong answer.
  t.screen.Write("Number \xAF ");
  t.screen.SetAttribute(kTyping);
  EXPECT_EQ(ReadNumber(t.console, "Number \xAF ", kPrompt), 7);
  EXPECT_EQ(t.screen.At(1, 3), (Cell{'7', kTyping}));
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 2, 1, 80), std::string(80, ' '));  // no prompt written again
  EXPECT_EQ(t.screen.Row(), 4);
}

TEST(ReadNumber, InvalidTokenWritesThePromptAgainOnTheNextRow) {
  // The prompt is nine characters long, so its mark stands in column 8 and the typed text begins
  // in column 10.
  const std::string prompt = "Number \xAF ";
  Terminal t("x1\r12\r");
  t.screen.SetAttribute(kPrompt);
  t.screen.Write(prompt);
  t.screen.SetAttribute(kTyping);
  EXPECT_EQ(ReadNumber(t.console, prompt, kPrompt), 12);
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 1, 1, 11), prompt + "x1");
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 2, 1, 11), prompt + "12");
  EXPECT_EQ(t.screen.At(8, 1), (Cell{0xAF, kPrompt}));
  EXPECT_EQ(t.screen.At(8, 2), (Cell{0xAF, kPrompt}));
  EXPECT_EQ(t.screen.At(10, 2), (Cell{'1', kTyping}));
  // The repeated prompt changes the attribute for its own text only and then puts the typing
  // attribute back.
  EXPECT_EQ(t.screen.Attribute(), kTyping);
  EXPECT_EQ(t.screen.Row(), 3);
}

TEST(ReadNumber, ValueThatTheCheckRefusesIsAskedAgain) {
  // The low byte of 266 is 10, which would pass the check, so the check has to see the whole
  // value. Each refused line moves down one row, which puts the accepted 10 on row 4.
  Terminal t("11\r0\r266\r10\r");
  auto one_to_ten = [](std::int64_t value) { return value >= 1 && value <= 10; };
  EXPECT_EQ(ReadNumber(t.console, "H\xAF ", kPrompt, one_to_ten), 10);
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 2, 1, 3), "H\xAF ");
  EXPECT_EQ(quilbex::testing::ScreenText(t.screen, 4, 1, 5), "H\xAF 10");
}

}  // namespace
}  // namespace quilbex::console
