// Shows a screen image on a terminal as UTF-8 with ANSI colours, for a person to look at.
#pragma once

#include <string>

#include "console/screen.h"
#include "screens/screen_art.h"

namespace quilbex::screens {

inline std::string RenderScreenImage(const console::ScreenImage& image) {
  static constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour -> ANSI colour
  std::string out;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      std::size_t cell = 2 * static_cast<std::size_t>(console::kColumns * (row - 1) + column - 1);
      std::uint8_t character = image[cell];
      std::uint8_t attribute = image[cell + 1];
      int foreground = attribute & 0x07;
      int background = (attribute >> 4) & 0x07;
      out += "\x1b[0;";
      out += std::to_string(((attribute & 0x08) != 0 ? 90 : 30) + kAnsiOrder[foreground]);
      out += ";" + std::to_string(40 + kAnsiOrder[background]);
      if ((attribute & 0x80) != 0) out += ";5";
      out += "m";
      std::string_view glyph = ArtGlyphUtf8(character);
      if (!glyph.empty()) {
        out += glyph;
      } else if (character >= 0x20 && character < 0x7F) {
        out += static_cast<char>(character);
      } else {
        out += "?";
      }
    }
    out += "\x1b[0m";
    if (row < console::kRows) out += "\r\n";
  }
  return out;
}

}  // namespace quilbex::screens
