// Code page 437 to Unicode and back.
#include "console/cp437.h"

#include <array>

namespace quilbex::console {

namespace {

// Row n holds the bytes n0..nF. 0x00 shows as a blank, 0xFF is the no-break space.
constexpr std::array<char32_t, 256> kCp437Glyphs = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',  // 00
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',  // 10
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',  // 20
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',  // 30
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',  // 40
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',  // 50
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',  // 60
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',  // 70
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',  // 80
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  // 90
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',  // A0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',  // B0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',  // C0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',  // D0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',  // E0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // F0
};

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

}  // namespace quilbex::console
