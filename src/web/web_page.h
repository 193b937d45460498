// A bulletin as a standalone web page: the screen a caller sees, in its colours, and the
// lists as text for screen readers and search engines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/list_text.h"
#include "output/caller_screen.h"

namespace quilbex::web {

// The 16 DOS colours as the VGA text mode shows them, "#RRGGBB" by colour number.
extern const std::array<std::string_view, 16> kDosColorHex;

// The classes a cell of `attribute` stands in: "f<0..15> b<0..7>", and " k" when it
// blinks. Bright (bit 3) is part of the foreground number.
std::string AttributeClasses(std::uint8_t attribute);

// `text` in code page 437 as UTF-8 with every glyph as the screen shows it (0x01 is the
// smiley, 0x1B the arrow), so no control character is left in it.
std::string Cp437TextToUtf8(std::string_view text);

// The title of a list as the page gives it: the sub-bulletin's title, or its letter's
// statistic when the title is empty.
std::string ListHeading(const output::ListRows& list);

// The whole page, UTF-8: no script, no outside resource, one inline style sheet.
// `page_title` is code page 437 (the bulletin's file name); `lists` are the bulletin's
// lists in the order it shows them.
std::string ComposeWebPage(std::string_view page_title, const std::vector<output::ScreenRow>& screen,
                           const std::vector<const output::ListRows*>& lists);

}  // namespace quilbex::web
