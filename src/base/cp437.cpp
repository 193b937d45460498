// Code page 437 to Unicode and back.
#include "base/cp437.h"

#include <array>

namespace quilbex::base {

namespace {

// Other code points that are commonly typed for the same glyph (Greek beta and mu, the
// ohm sign) and that a sysop expects to reach the byte the screen shows for them.
struct AlternateGlyph {
  char32_t code_point;
  std::uint8_t character;
};
constexpr AlternateGlyph kAlternateGlyphs[] = {
    {U'\u03B2', 0xE1},  // β as ß
    {U'\u03BC', 0xE6},  // μ as µ
    {U'\u2126', 0xEA},  // the ohm sign as the omega
};

}  // namespace

char32_t Cp437CodePoint(std::uint8_t character) { return kCp437Glyphs[character]; }

std::string EncodeUtf8(char32_t code_point) {
  std::string text;
  auto put = [&text](char32_t bits) { text.push_back(static_cast<char>(bits)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
  return text;
}

std::string Cp437ToUtf8(std::uint8_t character) {
  return EncodeUtf8(Cp437CodePoint(character));
}

std::optional<std::uint8_t> CodePointToCp437(char32_t code_point) {
  if (code_point < 0x20 || code_point == 0x7F) return static_cast<std::uint8_t>(code_point);
  // The space is 0x20, never the 0x00 that also shows as a blank: search upwards from 0x01.
  for (std::size_t character = 1; character < kCp437Glyphs.size(); ++character) {
    if (kCp437Glyphs[character] == code_point) return static_cast<std::uint8_t>(character);
  }
  for (const AlternateGlyph& alternate : kAlternateGlyphs) {
    if (alternate.code_point == code_point) return alternate.character;
  }
  return std::nullopt;
}

}  // namespace quilbex::base
