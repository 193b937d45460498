// Shows a screen image on a terminal as UTF-8 with ANSI colours, for a person to look at.
#pragma once

#include <string>

#include "base/cp437.h"
#include "console/screen.h"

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
      out += base::Cp437ToUtf8(character);
    }
    out += "\x1b[0m";
    if (row < console::kRows) out += "\r\n";
  }
  return out;
}

// One row of an image as a terminal shows it, trailing blanks removed.
inline std::string RenderImageRow(const console::ScreenImage& image, int row) {
  std::string out;
  for (int column = 1; column <= console::kColumns; ++column) {
    out += base::Cp437ToUtf8(
        image[2 * static_cast<std::size_t>(console::kColumns * (row - 1) + column - 1)]);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace quilbex::screens
