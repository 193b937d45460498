// The attributes and glyphs that configuration mode draws with.
#pragma once

#include <cstdint>

namespace quilbex::menus {

constexpr std::uint8_t kUpperBarAttribute = 15;  // white on black
constexpr std::uint8_t kTitleAttribute = 113;    // blue on light grey
constexpr std::uint8_t kLowerBarAttribute = 8;   // dark grey on black
constexpr std::uint8_t kPromptAttribute = 9;     // light blue: column heads, prompts
constexpr std::uint8_t kInputAttribute = 3;      // cyan: table rows, options, typed input

// Code page 437 glyphs.
constexpr char kPromptEnd[] = "\xAF ";  // "» " ends every prompt
constexpr char kLowerHalfBlock = '\xDC';
constexpr char kUpperHalfBlock = '\xDF';

}  // namespace quilbex::menus
