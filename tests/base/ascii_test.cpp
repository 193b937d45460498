// Upper-casing of names and typed text.
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace quilbex::base {
namespace {

TEST(UpperAscii, OnlyTheLettersAToZChange) {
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
    EXPECT_EQ(UpperAscii(c.text), c.upper);
  }
}

}  // namespace
}  // namespace quilbex::base
