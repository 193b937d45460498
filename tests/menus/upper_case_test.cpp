// Upper-casing of typed text.
#include "menus/upper_case.h"

#include <gtest/gtest.h>

namespace quilbex::menus {
namespace {

// Compares UpperCase with expected text for letters, signs and bytes above 127. The last case
// gives its length, 3, because the literal would otherwise end at the zero byte.
TEST(UpperCase, OnlyTheLettersAToZChange) {
  const struct {
    std::string text, upper;
  } cases[] = {
      {"bul1", "BUL1"},
      {"c:\\bbs\\renegade.dat", "C:\\BBS\\RENEGADE.DAT"},
      {"MiXeD 123 {}[]`@", "MIXED 123 {}[]`@"},
      {"\x81\x84\xA4", "\x81\x84\xA4"},  // code page 437 letters stay
      {"", ""},
      {std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UpperCase(c.text), c.upper);
  }
}

}  // namespace
}  // namespace quilbex::menus
