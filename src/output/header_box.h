// The three-line box that frames every list title, in one of ten header styles.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/config_record.h"

namespace quilbex::output {

struct HeaderStyle {
  std::array<std::uint8_t, 10> Glyphs;      // by position in the box, see header_styles.cpp
  std::array<std::uint8_t, 11> Attributes;  // [j] colours Glyphs[j]; [10] the title
};

// Styles 1 to 10 at [0] to [9].
extern const std::array<HeaderStyle, 10> HeaderStyles;

// The style of a HeaderStyleNumber; a number outside 1 to 10 names no style and gets style 1.
const HeaderStyle& HeaderStyleFor(std::uint8_t header_style_number);

// Appends the header box of sub-bulletin 1..5 (A..E): its Title framed in the configured
// style. Three lines; the third ends in LF CR LF.
void WriteHeaderBox(std::string& out, const config::ConfigRecord& config, int sub_bulletin);

}  // namespace quilbex::output
