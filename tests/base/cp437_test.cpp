// Code page 437 glyphs to UTF-8 and back.
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quilbex::base {
namespace {

// Decodes one UTF-8 character written by EncodeUtf8, checking its form on the way.
char32_t DecodeOne(const std::string& text) {
  // Plain char may be signed; without the cast a lead byte such as 0xC3 could be negative and fail
  // the comparisons below.
  auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  switch (text.size()) {
    case 1:
      EXPECT_LT(byte(0), 0x80);
      return byte(0);
    case 2:
      EXPECT_EQ(byte(0) & 0xE0, 0xC0);
      // For example 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9, which is é.
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      EXPECT_EQ(byte(0) & 0xF0, 0xE0);
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      // Every glyph of the code page lies below U+10000, so an empty or four-byte text is a
      // failure here.
      ADD_FAILURE() << "unexpected length " << text.size();
      return 0;
  }
}

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  std::set<char32_t> seen;
  for (int character = 0; character < 256; ++character) {
    SCOPED_TRACE(character);
    std::string utf8 = Cp437ToUtf8(static_cast<std::uint8_t>(character));
    char32_t code_point = DecodeOne(utf8);
    // Checks the two lookups against each other, as the text and the code point must name the same
    // character.
    EXPECT_EQ(code_point, Cp437CodePoint(static_cast<std::uint8_t>(character)));
    // 0x00 shows as a blank; typing a blank gives the space 0x20.
    std::uint8_t expected = character == 0 ? 0x20 : static_cast<std::uint8_t>(character);
    EXPECT_EQ(CodePointToCp437(code_point), expected);
    // Control bytes show as glyphs, never as controls that would move the terminal's cursor.
    EXPECT_GE(code_point, 0x20u);
    EXPECT_NE(code_point, 0x7Fu);
    // 0x00 shares its blank with 0x20, so adding it to the set would make the space look like a
    // duplicate.
    if (character != 0) {
      EXPECT_TRUE(seen.insert(code_point).second) << "glyph used twice";
    }
  }
}

struct GlyphCase {
  std::uint8_t character;
  const char* utf8;
};

TEST(Cp437, GlyphsThatTheScreensShow) {
  const GlyphCase cases[] = {
      {0x00, " "},   {0x01, "☺"}, {0x02, "☻"}, {0x07, "•"}, {0x0D, "♪"}, {0x1A, "→"},
      {0x1B, "←"},   {0x41, "A"}, {0x7F, "⌂"}, {0x82, "é"}, {0xAF, "»"}, {0xB0, "░"},
      {0xC4, "─"},   {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"},
      {0xE1, "ß"},   {0xF7, "≈"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.character));
    EXPECT_EQ(Cp437ToUtf8(c.character), c.utf8);
  }
}

TEST(Cp437, CharactersWithoutAByteHaveNone) {
  for (char32_t code_point : {U'€', U'漢', U'\u0100', U'\U0001F600'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(code_point));
    EXPECT_FALSE(CodePointToCp437(code_point).has_value());
  }
}

// These mappings run one way: 0x0D is displayed as a note and 0xE1 as ß, yet a typed carriage
// return and β must still reach those bytes.
TEST(Cp437, ControlCodesAndLookAlikesReachTheirBytes) {
  EXPECT_EQ(CodePointToCp437(U'\r'), 13);
  EXPECT_EQ(CodePointToCp437(U'\x1b'), 27);
  EXPECT_EQ(CodePointToCp437(U'β'), 0xE1);
  EXPECT_EQ(CodePointToCp437(U'μ'), 0xE6);
}

// DecodeOne takes at most three bytes, so the longest form is compared byte for byte.
TEST(Cp437, EncodesFourByteUtf8) {
  EXPECT_EQ(EncodeUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace quilbex::base
