// Tests of the .MSG conversion of bulletin text.
#include "output/message_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilbex::output {
namespace {

const std::string kEsc = "\x1B";

std::string ConvertMessageLine(std::string_view line) {
  std::string converted;
  AppendMessageLine(converted, line);
  return converted;
}

TEST(MessageConverterTest, Lines) {
  struct Case {
    const char* name;
    std::string read;
    std::string written;
  };
  const Case cases[] = {
      {"clear screen and colours", kEsc + "[2J" + kEsc + "[1;37;40m" + "\xDA" + kEsc +
                                       "[1;37;40m" + "\xC4\xC4\xC4",
       "@7\xDA\xC4\xC4\xC4"},
      {"rank line", kEsc + "[0;32;40m" + " 1. " + kEsc + "[1;32;40m" + "USER", " 1. USER"},
      {"end of list", kEsc + "[0m", ""},
      {"clear screen drops what stood before", "abc" + kEsc + "[2J" + "def", "@7def"},
      {"lower-case j is no clear screen", "x" + kEsc + "[2j" + "y", "xy"},
      {"ESC without [", "a" + kEsc + "b", "a" + kEsc + "b"},
      {"two clear screens", "a" + kEsc + "[2J" + "b" + kEsc + "[2J" + "c", "@7c"},
      {"erase to end of line", "a" + kEsc + "[K" + "b", "ab"},
      {"cursor position", kEsc + "[1;1H" + "top", "top"},
      {"sequence at the end", "tail" + kEsc + "[0;37;40m", "tail"},
      {"lone ESC before a sequence", kEsc + kEsc + "[0m[1mX", "X"},
      {"high glyphs do not end a sequence", "a" + kEsc + "[1\x82\xC4;5mb", "ab"},
      {"lone LF is data", "\xC0\xC4\xD9\n", "\xC0\xC4\xD9\n"},
      {"no final letter: removed to the end", "keep" + kEsc + "[1;37;40", "keep"},
      {"no final letter after a good one", "a" + kEsc + "[0mb" + kEsc + "[12", "ab"},
      {"a bare ESC [ at the end", "z" + kEsc + "[", "z"},
      {"empty line", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConvertMessageLine(c.read), c.written);
  }
}

// The rule as the board's converter states it: find the first ESC "[", remove it up to
// the first ASCII letter (or the line's end), or turn the line into "@7" and what
// follows ESC "[2J"; then search again from the start.
std::string SearchedAgainFromTheStart(std::string line) {
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (std::size_t p = line.find("\x1B["); p != std::string::npos; p = line.find("\x1B[")) {
    std::size_t e = p + 1;
    while (e < line.size() && !is_letter(line[e])) ++e;
    if (e == line.size()) {
      line.erase(p);
    } else if (line.compare(p, e - p + 1, "\x1B[2J") == 0) {
      line = "@7" + line.substr(e + 1);
    } else {
      line.erase(p, e - p + 1);
    }
  }
  return line;
}

// Every line of up to seven characters made of ESC, "[", "2", "J", "j" and "x": lone
// ESCs that meet a "[" once a sequence between them is gone, clear screens in any place,
// sequences without a final letter.
TEST(MessageConverterTest, OnePassIsTheLineSearchedAgainFromItsStart) {
  const std::string alphabet = kEsc + "[2Jjx";
  for (std::size_t length = 0; length <= 7; ++length) {
    std::vector<std::size_t> digits(length, 0);
    for (;;) {
      std::string line;
      for (std::size_t d : digits) line += alphabet[d];
      ASSERT_EQ(ConvertMessageLine(line), SearchedAgainFromTheStart(line)) << ::testing::PrintToString(line);
      std::size_t i = 0;
      while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
      if (i == length) break;
    }
  }
}

TEST(MessageConverterTest, Texts) {
  struct Case {
    const char* name;
    std::string ans;
    std::string msg;
  };
  const std::string box_line3 = kEsc + "[1;30;40m" + "\xC0" + kEsc + "[1;30;40m" + "\xC4\xC4" +
                                kEsc + "[1;30;40m" + "\xD9" + "\n\r\n";
  const Case cases[] = {
      {"zero bytes give zero bytes", "", ""},
      {"only the clear screen", kEsc + "[2J", "@7\r\n"},
      {"header line 3 keeps its lone LF", box_line3, "\xC0\xC4\xC4\xD9\n\r\n"},
      {"list end line becomes empty", "x\r\n" + kEsc + "[0m\r\n", "x\r\n\r\n"},
      {"ends at 0x1A", "a\r\n\x1A" "b\r\n", "a\r\n"},
      {"last line without line end", "a\r\nb", "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConvertToMessageText(c.ans), c.msg);
  }
}

TEST(MessageConverterTest, LongLineIsCutBeforeConversion) {
  // The sequence starts at character 254: the cut leaves ESC "[" and "1" with no letter.
  const std::string line = std::string(253, 'x') + kEsc + "[1m" + "rest";
  EXPECT_EQ(ConvertToMessageText(line + "\r\nnext\r\n"), std::string(253, 'x') + "\r\nnext\r\n");
  const std::string long_plain = std::string(300, 'y');
  EXPECT_EQ(ConvertToMessageText(long_plain), std::string(255, 'y') + "\r\n");
}

}  // namespace
}  // namespace quilbex::output
