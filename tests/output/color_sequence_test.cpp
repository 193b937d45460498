// Tests of the colour sequences that bulletins and list files carry.
#include "output/color_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quilbex::output {
namespace {

const std::string kEsc = "\x1B";

TEST(ColorSequenceTest, WorkedAttributes) {
  struct Case {
    std::uint8_t attribute;
    const char* after_escape;
  };
  const Case cases[] = {
      {7, "[0;37;40m"},      // light grey on black
      {15, "[1;37;40m"},     // white on black
      {0x1F, "[1;37;44m"},   // white on blue
      {0x89, "[1;5;34;40m"}, // light blue on black, blinking
      {0, "[0;30;40m"},      // black on black: a full sequence
      {8, "[1;30;40m"},      // dark grey: intensity with foreground 30
      {0x71, "[0;34;47m"},   // blue on light grey
      {0x1E, "[1;33;44m"},   // yellow on blue
      {0x80, "[0;5;30;40m"}, // blink without intensity
      {0xFF, "[1;5;37;47m"}, // white on light grey, blinking
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    std::string out;
    WriteColorSequence(out, c.attribute);
    EXPECT_EQ(out, kEsc + c.after_escape);
  }
}

TEST(ColorSequenceTest, EveryAttributeHasTheDocumentedShape) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    SCOPED_TRACE(attribute);
    std::string out;
    WriteColorSequence(out, static_cast<std::uint8_t>(attribute));
    bool blink = (attribute & 0x80) != 0;
    ASSERT_EQ(out.size(), blink ? 12u : 10u);
    EXPECT_EQ(out.substr(0, 2), kEsc + "[");
    EXPECT_EQ(out.back(), 'm');
    // Only digits and ';' between "[" and "m", so the message converter removes it whole.
    for (std::size_t i = 2; i + 1 < out.size(); ++i) {
      EXPECT_TRUE((out[i] >= '0' && out[i] <= '9') || out[i] == ';') << i;
    }
    std::string fields = out.substr(blink ? 6 : 4, 5);
    std::string expected = std::to_string(AnsiColorMap[attribute & 7]) + ";" +
                           std::to_string(AnsiColorMap[(attribute >> 4) & 7] + 10);
    EXPECT_EQ(fields, expected);
  }
}

TEST(ColorSequenceTest, MapTurnsDosOrderIntoAnsiOrder) {
  const std::uint8_t expected[8] = {30, 34, 32, 36, 31, 35, 33, 37};
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(AnsiColorMap[colour], expected[colour]);
}

TEST(ColorSequenceTest, ConsecutiveCallsAppendBackToBack) {
  std::string out = "x";
  WriteColorSequence(out, 7);
  WriteColorSequence(out, 15);
  EXPECT_EQ(out, "x" + kEsc + "[0;37;40m" + kEsc + "[1;37;40m");
}

}  // namespace
}  // namespace quilbex::output
