// Turns a screen drawn as text art beside an attribute map into a 4000-byte screen image.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/cp437.h"
#include "console/screen.h"

namespace quilbex::screens {

// One letter of an attribute map and the attribute it stands for.
struct AttributeKey {
  char key;
  std::uint8_t attribute;
};

// A whole screen as a person draws it: 25 rows of 80 glyphs, and 25 rows of 80 keys
// from the legend giving each cell its attribute.
struct ScreenArt {
  std::array<std::string_view, console::kRows> glyph_rows;
  std::array<std::string_view, console::kRows> attribute_rows;
  std::span<const AttributeKey> legend;
};

// The built image, or where the drawing is wrong: error is empty when it is right.
struct BuiltImage {
  console::ScreenImage image{};
  std::string_view error;
  int row = 0;     // 1-based row of the fault
  int column = 0;  // 1-based column of the fault (0 when the whole row is wrong)
};

namespace detail {

// Length of the UTF-8 sequence that starts with this byte; 0 for a byte that starts none.
constexpr std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Whether every byte is a UTF-8 continuation byte (10xxxxxx).
constexpr bool ContinuesUtf8(std::string_view bytes) {
  for (char c : bytes) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) return false;
  }
  return true;
}

// The code point of one whole UTF-8 sequence.
constexpr char32_t DecodeUtf8(std::string_view sequence) {
  auto byte = [&sequence](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  switch (sequence.size()) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3: return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    default:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
             (byte(3) & 0x3Fu);
  }
}

}  // namespace detail

// The code page 437 byte of a glyph spelled in UTF-8, from the platform's own table;
// false for a control character or a glyph that no byte shows. A space is 0x20, not 0x00.
constexpr bool FindArtGlyph(std::string_view utf8, std::uint8_t& cp437) {
  const char32_t code_point = detail::DecodeUtf8(utf8);
  for (int character = 0x20; character <= 0xFF; ++character) {
    if (base::kCp437Glyphs[static_cast<std::size_t>(character)] == code_point) {
      cp437 = static_cast<std::uint8_t>(character);
      return true;
    }
  }
  return false;
}

// Builds the image cell by cell, rows top to bottom. Usable at compile time, so a picture
// held as a constant is checked when the program is built.
constexpr BuiltImage BuildScreenImage(const ScreenArt& art) {
  BuiltImage built;
  auto fail = [&built](std::string_view error, int row, int column) {
    built.error = error;
    built.row = row;
    built.column = column;
    return built;
  };
  for (int row = 1; row <= console::kRows; ++row) {
    std::string_view glyphs = art.glyph_rows[static_cast<std::size_t>(row - 1)];
    std::string_view keys = art.attribute_rows[static_cast<std::size_t>(row - 1)];
    if (keys.size() != static_cast<std::size_t>(console::kColumns)) {
      return fail("attribute row is not 80 keys wide", row, 0);
    }
    std::size_t at = 0;
    for (int column = 1; column <= console::kColumns; ++column) {
      if (at >= glyphs.size()) return fail("glyph row is shorter than 80 glyphs", row, column);
      std::size_t length = detail::Utf8Length(static_cast<unsigned char>(glyphs[at]));
      if (length == 0 || at + length > glyphs.size() ||
          !detail::ContinuesUtf8(glyphs.substr(at + 1, length - 1))) {
        return fail("glyph row is not valid UTF-8", row, column);
      }
      std::uint8_t character = 0;
      if (!FindArtGlyph(glyphs.substr(at, length), character)) {
        return fail("glyph has no code page 437 byte", row, column);
      }
      at += length;

      char key = keys[static_cast<std::size_t>(column - 1)];
      const AttributeKey* found = nullptr;
      for (const AttributeKey& entry : art.legend) {
        if (entry.key == key) found = &entry;
      }
      if (found == nullptr) return fail("attribute key is not in the legend", row, column);

      std::size_t cell = 2 * static_cast<std::size_t>(console::kColumns * (row - 1) + column - 1);
      built.image[cell] = character;
      built.image[cell + 1] = found->attribute;
    }
    if (at != glyphs.size()) return fail("glyph row is longer than 80 glyphs", row, 0);
  }
  return built;
}

}  // namespace quilbex::screens
