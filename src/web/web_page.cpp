// A bulletin as a standalone web page.
#include "web/web_page.h"

#include "base/cp437.h"
#include "web/list_chart.h"

namespace quilbex::web {

namespace {

// Builds one bulletin's page as a single string that each helper appends to. ComposeWebPage makes
// the title once, then adds the head with its style sheet, the coloured screen, the time, the
// charts and the lists. The style sheet and the markup depend on each other: AttributeClasses
// names the colour classes that StyleSheet defines, and AppendLists picks the class that hides or
// shows the tables. Board text in code page 437 is turned into UTF-8 and then escaped, while
// strings that are already markup go in as they are.
constexpr std::array<std::string_view, 5> kStatisticNames = {
    "Top uploaders", "Top downloaders", "Top posters", "Top callers", "Top post/call ratios"};

void AppendCp437Escaped(std::string& out, std::string_view cp437) {
  AppendEscaped(out, Cp437TextToUtf8(cp437));
}

// One class per colour and background, and the blink that fades the glyph into its
// background and back; a reader who asked for less motion gets it still.
std::string StyleSheet() {
  std::string css =
      "html{background:#000}"
      "body{margin:0;padding:1em 0;background:#000}"
      ".screen{display:block;width:80ch;margin:0 auto;padding:0;color:#aaa;background:#000;"
      "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",\"Cascadia Mono\",Consolas,"
      "\"Lucida Console\",\"Noto Sans Mono\",monospace;font-size:16px;line-height:1.17;"
      "white-space:pre;overflow-x:auto}";
  // The loop bounds match what AttributeClasses can give: 16 foregrounds but only 8 backgrounds,
  // because the top bit of an attribute means blink.
  for (int colour = 0; colour < 16; ++colour) {
    css += ".f" + std::to_string(colour) + "{color:" + std::string(kDosColorHex[colour]) + "}";
  }
  for (int colour = 0; colour < 8; ++colour) {
    const std::string hex(kDosColorHex[colour]);
    // --bg repeats the background so that the one blink animation can fade a glyph into whichever
    // background its own span has.
    css += ".b" + std::to_string(colour) + "{background:" + hex + ";--bg:" + hex + "}";
  }
  // Order matters here: the phone block comes last so that it overrides the .screen and .lists
  // rules above it, while .lists.shown, with two classes, still wins over .lists inside it. On a
  // phone 390px wide the font is (390 - 4) / 48.6, about 7.9px, and 80 columns at 48.2em take
  // about 383px.
  css +=
      "@keyframes blink{to{color:var(--bg)}}"
      ".k{animation:blink 1.2s ease-in-out infinite alternate}"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}"
      ".lists{position:absolute;width:1px;height:1px;margin:-1px;padding:0;overflow:hidden;"
      "clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;border:0}"
      ".made{margin:.5em auto 0;color:#aaa;font:14px sans-serif;text-align:center}"
      ".lists table{border-collapse:collapse}"
      ".lists th,.lists td{padding:.15em .5em;text-align:left;vertical-align:top}"
      ".lists td:last-child,.lists th:last-child{text-align:right;white-space:nowrap}"
      // A phone: the 80 columns scaled to its width (80ch of these faces is about 48.2em),
      // and the lists as a table a reader can read at its own size.
      ".charts{max-width:80ch;margin:1em auto 0;padding:0 .5em;color:#aaa;font:16px sans-serif}"
      ".charts h2{font-size:1em;margin:1em 0 .3em}.chart{margin:0}"
      ".chart svg{display:block;width:100%;height:auto}"
      ".mv{font-size:.8em;color:#aaa}.up{color:#55ff55}.down{color:#ff5555}"
      // A table with the movement since last night is shown at every width, below the
      // screen; on a phone every table is.
      ".lists.shown{position:static;width:auto;max-width:80ch;height:auto;margin:1em auto;"
      "padding:0 .5em;overflow:visible;clip:auto;clip-path:none;white-space:normal;color:#aaa;"
      "font:16px sans-serif}"
      ".lists.shown table{width:100%}"
      "@media (max-width:639.98px){"
      ".screen{font-size:calc((100vw - 4px)/48.6)}"
      ".lists{position:static;width:auto;height:auto;margin:1em .5em;overflow:visible;clip:auto;"
      "clip-path:none;white-space:normal;color:#aaa;font:16px sans-serif}"
      ".lists h1{font-size:1.3em}.lists h2{font-size:1.1em;color:#fff}"
      ".lists table{width:100%}.lists td:nth-child(2){overflow-wrap:anywhere}"
      ".lists tbody tr:nth-child(odd){background:#111}}";
  return css;
}

void AppendScreen(std::string& out, const std::vector<output::ScreenRow>& screen) {
  // aria-hidden: a screen reader reads the lists below instead of dot leaders and boxes.
  out += "<pre class=\"screen\" aria-hidden=\"true\">";
  for (const output::ScreenRow& row : screen) {
    std::size_t at = 0;
    // Neighbouring cells of equal attribute share one span: attributes 7, 7, 12 give "f7 b0" over
    // two cells and "f12 b0" over one. An empty row gives only its line break.
    while (at < row.size()) {
      // The first comparison is of the cell with itself, so end moves at least one cell and the
      // outer loop finishes.
      std::size_t end = at;
      while (end < row.size() && row[end].attribute == row[at].attribute) ++end;
      out += "<span class=\"" + AttributeClasses(row[at].attribute) + "\">";
      for (std::size_t cell = at; cell < end; ++cell) {
        AppendEscaped(out, base::Cp437ToUtf8(row[cell].character));
      }
      out += "</span>";
      at = end;
    }
    out += '\n';
  }
  out += "</pre>\n";
}

// ▲3, ▼2, "new" or "=" beside a rank, each with words for a screen reader.
void AppendMovement(std::string& out, const output::Movement& movement) {
  // Tested first, so places is not looked at for a new entry.
  if (movement.is_new) {
    out += " <span class=\"mv\" title=\"new since last night\">new</span>";
  } else if (movement.places > 0) {
    out += " <span class=\"mv up\" title=\"up " + std::to_string(movement.places) +
           " since last night\">\xE2\x96\xB2" + std::to_string(movement.places) + "</span>";
  } else if (movement.places < 0) {
    // The arrow already tells the direction, so the sign is dropped: -2 shows as 2 beside the down
    // arrow.
    out += " <span class=\"mv down\" title=\"down " + std::to_string(-movement.places) +
           " since last night\">\xE2\x96\xBC" + std::to_string(-movement.places) + "</span>";
  } else {
    out += " <span class=\"mv\" title=\"unchanged since last night\">=</span>";
  }
}

bool ShowsMovement(const std::vector<const output::ListRows*>& lists) {
  for (const output::ListRows* list : lists) {
    for (const output::ListRow& row : list->rows) {
      // An entry that kept its place counts too: what matters is that a movement is present, not
      // that it differs from zero.
      if (row.movement) return true;
    }
  }
  return false;
}

void AppendLists(std::string& out, std::string_view page_title,
                 const std::vector<const output::ListRows*>& lists) {
  // The screen shows the bulletin as callers see it; the movement since last night is
  // the table's, which is then shown at every width.
  out += ShowsMovement(lists) ? "<main class=\"lists shown\">\n<h1>" : "<main class=\"lists\">\n<h1>";
  AppendEscaped(out, page_title);
  out += "</h1>\n";
  for (const output::ListRows* list : lists) {
    out += "<section>\n<h2>";
    AppendEscaped(out, ListHeading(*list));
    out += "</h2>\n";
    if (list->period) {
      out += "<p>";
      AppendCp437Escaped(out, *list->period);
      out += "</p>\n";
    }
    out += "<table>\n<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Name</th>"
           "<th scope=\"col\">Value</th></tr></thead>\n<tbody>\n";
    for (const output::ListRow& row : list->rows) {
      out += "<tr><td>" + std::to_string(row.rank);
      // The movement shares the rank's cell, which keeps three columns in the table; the style
      // sheet finds the name as the second cell and the value as the last.
      if (row.movement) AppendMovement(out, *row.movement);
      out += "</td><td>";
      AppendCp437Escaped(out, output::RowName(row));
      out += "</td><td>";
      // Unlike the name and the period, this text is not converted, so it has to be UTF-8 already.
      AppendEscaped(out, row.value_text);
      out += "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n</section>\n";
  }
  out += "</main>\n";
}

// Each list that has a chart, under the screen: how its top users' values went.
void AppendCharts(std::string& out, const std::vector<const output::ListRows*>& lists) {
  // Numbers the charts and also tells whether the section has been opened. Lists without a chart
  // use up no number: if only the second and third have one, they get 1 and 2, and with no chart
  // at all no section is written.
  int id = 0;
  for (const output::ListRows* list : lists) {
    if (!list->chart) continue;
    if (id == 0) out += "<section class=\"charts\">\n";
    out += "<h2>";
    AppendEscaped(out, ListHeading(*list));
    out += "</h2>\n" + ComposeListChart(*list, ++id);
  }
  if (id > 0) out += "</section>\n";
}

void AppendMade(std::string& out, const WebBoard& board) {
  // MadeTime returns a finished element, so escaping it here would show its tags as text.
  out += "<p class=\"made\">Lists made " + MadeTime(board) + "</p>\n";
}

}  // namespace

// Going byte by byte is sound for UTF-8, since every byte of a longer character is 0x80 or above
// and matches no case. Both kinds of quote are replaced, so the result also fits inside a quoted
// attribute.
void AppendEscaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// The style sheet is inserted unescaped, so it must be CSS that cannot close the style element.
// The body is left open, and the caller has to end both body and html.
std::string PageHead(std::string_view title, std::string_view style_sheet) {
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  AppendEscaped(head, title);
  head += "</title>\n<style>" + std::string(style_sheet) + "</style>\n</head>\n<body>\n";
  return head;
}

std::string MadeTime(const WebBoard& board) {
  return "<time datetime=\"" + Rfc3339Time(board.made, board.utc_offset_minutes) + "\">" +
         ReadableTime(board.made, board.utc_offset_minutes) + "</time>";
}

std::string PageTitle(std::string_view file_name, const std::vector<const output::ListRows*>& lists,
                      const WebBoard& board) {
  std::string title;
  for (const output::ListRows* list : lists) {
    // Testing the title itself puts the comma only between headings, not before the first.
    if (!title.empty()) title += ", ";
    title += ListHeading(*list);
  }
  if (title.empty()) title = Cp437TextToUtf8(file_name);
  // The bytes are an en dash in UTF-8. Without a board name the dash goes too, as for the index
  // entries, which pass an empty board.
  if (!board.name.empty()) title += " \xE2\x80\x93 " + Cp437TextToUtf8(board.name);
  return title;
}

// The order is that of the attribute bits, so 1 is blue and 4 is red. Adding 8 gives the bright
// form, 0x55 more in each channel (4 is #aa0000, 12 is #ff5555), except that 6 is brown rather
// than dark yellow.
const std::array<std::string_view, 16> kDosColorHex = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// For example 0x9E has low bits 14, background bits 1 and the top bit set, which gives "f14 b1 k".
std::string AttributeClasses(std::uint8_t attribute) {
  std::string classes = "f" + std::to_string(attribute & 0x0F) + " b" +
                        std::to_string((attribute >> 4) & 0x07);
  if (attribute & 0x80) classes += " k";
  return classes;
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string utf8;
  // Only a lower bound: glyphs outside ASCII take two or three bytes, and the string grows for
  // them.
  utf8.reserve(text.size());
  for (char c : text) utf8 += base::Cp437ToUtf8(static_cast<std::uint8_t>(c));
  return utf8;
}

std::string ListHeading(const output::ListRows& list) {
  if (!list.title.empty()) return Cp437TextToUtf8(list.title);
  // Sub-bulletins count from 1, so 1 gives "Top uploaders" and 5 "Top post/call ratios"; a list
  // without a title must have a number in that range.
  return std::string(kStatisticNames[static_cast<std::size_t>(list.sub_bulletin - 1)]);
}

std::string ComposeWebPage(std::string_view file_name, const std::vector<output::ScreenRow>& screen,
                           const std::vector<const output::ListRows*>& lists,
                           const WebBoard& board) {
  // Kept unescaped, because PageHead and AppendLists each escape it where they insert it; escaping
  // here would do it twice.
  const std::string title = PageTitle(file_name, lists, board);
  std::string page = PageHead(title, StyleSheet());
  AppendScreen(page, screen);
  AppendMade(page, board);
  AppendCharts(page, lists);
  AppendLists(page, title, lists);
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace quilbex::web
