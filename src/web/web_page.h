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
#include "web/web_board.h"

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

// What a page of these lists is called, UTF-8: the lists' titles and the board's name
// ("Top Uploaders, Top Posters - The Board"); the bulletin's file name (code page 437)
// stands for the titles of a bulletin without lists.
std::string PageTitle(std::string_view file_name, const std::vector<const output::ListRows*>& lists,
                      const WebBoard& board);

// The start of a standalone page up to its <body>: UTF-8, sized to the device, called
// `title` (UTF-8, escaped here), with `style_sheet` inline.
std::string PageHead(std::string_view title, std::string_view style_sheet);

// "<time datetime=\"2027-01-02T23:30:05+01:00\">2027-01-02 23:30 +01:00</time>": when the
// lists were made.
std::string MadeTime(const WebBoard& board);

// Appends `utf8` with the five characters HTML gives a meaning escaped.
void AppendEscaped(std::string& out, std::string_view utf8);

// The whole page, UTF-8: no script, no outside resource, one inline style sheet. It says
// when the lists were made. `file_name` is code page 437 (the bulletin's file name);
// `lists` are the bulletin's lists in the order it shows them.
std::string ComposeWebPage(std::string_view file_name, const std::vector<output::ScreenRow>& screen,
                           const std::vector<const output::ListRows*>& lists,
                           const WebBoard& board = {});

}  // namespace quilbex::web
