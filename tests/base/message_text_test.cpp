// Tests of board text as message text: every control byte and DEL shown, nothing else
// changed.
#include "base/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quilbex::base {
namespace {

TEST(TextInMessageTest, ShowsEveryControlByteAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"TOPCALL", "TOPCALL"},
      {std::string("A\0B", 3), "A^@B"},
      {"\x1b[31mRED", "^[[31mRED"},
      {"BELL\a", "BELL^G"},
      {"TAB\tX", "TAB^IX"},
      {"ONE\nQuilbex: forged", "ONE^JQuilbex: forged"},
      {"CR\rLF", "CR^MLF"},
      {"DEL\x7f", "DEL^?"},
      {"\x1f\x01", "^_^A"},
      {"caf\xC3\xA9 \x82\xDB", "caf\xC3\xA9 \x82\xDB"},  // UTF-8 and code page 437 stay
      {"^ stays", "^ stays"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(TextInMessage(row.text), row.shown);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const std::string shown = TextInMessage(std::string(1, static_cast<char>(byte)));
    for (unsigned char c : shown) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << byte;
  }
}

}  // namespace
}  // namespace quilbex::base
