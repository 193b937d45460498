// The DOS line-reading rule.
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilbex::base {
namespace {

// Checks how TextReader splits a text into lines and when it reports the end. Each case in the
// table is read line by line until AtEnd, and the lines are compared as a whole; the two later
// tests step through the calls by hand to fix what happens right at the end.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // every line read until the text is at its end
};

TEST(TextReader, ReadsLinesTheDosWay) {
  const std::string long_line(300, 'x');
  const std::string kept(255, 'x');
  // Some literals are split after \x1A because a following A, B or C would be read as another hex
  // digit of the escape.
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"CR LF lines", "A\r\nB\r\n", {"A", "B"}},
      {"CR lines", "A\rB\r", {"A", "B"}},
      {"last line without an end", "A\r\nB", {"A", "B"}},
      {"empty lines", "\r\n\r\nA", {"", "", "A"}},
      {"CR CR LF is an empty line", "A\r\r\nB", {"A", "", "B"}},
      {"a lone LF is data", "A\nB\r\n", {"A\nB"}},
      {"only one LF after the CR is skipped", "A\r\n\nB", {"A", "\nB"}},
      {"LF CR LF keeps the LF", "A\n\r\nB", {"A\n", "B"}},
      {"0x1A ends the text", "A\r\nB\x1A" "C\r\n", {"A", "B"}},
      {"0x1A at once", "\x1A" "A", {}},
      {"0x1A after the last line end", "A\r\n\x1A", {"A"}},
      {"255 characters fit", kept + "\r\nB", {kept, "B"}},
      {"the rest of a longer line is skipped", long_line + "\r\nB", {kept, "B"}},
      {"and one LF after it", long_line + "\r\n\nB", {kept, "\nB"}},
      {"a longer line cut by 0x1A", long_line + "\x1A" "B", {kept}},
      {"a longer last line", long_line, {kept}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader(c.bytes);
    // The limit of ten reads below keeps a reader that never reports its end from looping forever;
    // no case expects more than three lines.
    std::vector<std::string> lines;
    while (!reader.AtEnd() && lines.size() < 10) lines.push_back(reader.ReadLine());
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(TextReader, AtTheEndAReadGivesEmptyText) {
  TextReader reader("A\x1A");
  EXPECT_EQ(reader.ReadLine(), "A");
  // The 0x1A counts as the end before any read reaches it.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextReader, NotAtTheEndBeforeAnEmptyLastLine) {
  TextReader reader("A\r\n\r\n");
  EXPECT_EQ(reader.ReadLine(), "A");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  // The last CR LF closes the empty line and does not begin a third one.
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace quilbex::base
