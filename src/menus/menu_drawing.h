// How configuration mode draws: its attributes and glyphs, the fixed lines and the
// heading both menus start with.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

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

// Makes `attribute` current, writes `text` and ends the line with CR LF; the attribute
// stays in force afterwards.
void WriteLineInAttr(console::Console& console, std::string_view text, std::uint8_t attribute);

// Clears the screen, then writes rows 1 to 6: a bar of "▄" as long as the title, the title,
// a bar of "▀", an empty row, the column heads and their separator line.
void DrawMenuHeading(console::Console& console, std::string_view title,
                     std::string_view column_heads, std::string_view separator);

}  // namespace quilbex::menus
