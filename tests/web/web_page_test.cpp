// The web page of a bulletin: colour classes, glyphs, escaping, and the lists as text.
#include "web/web_page.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace quilbex::web {
namespace {

// Puts the screen first and gives the rest defaults, so a test names only what it checks. The
// lists go in as pointers, so a caller keeps its `ListRows` alive until the call returns.
std::string Page(const std::vector<output::ScreenRow>& screen,
                 const std::vector<const output::ListRows*>& lists = {},
                 std::string_view file_name = "BULL1", const WebBoard& board = {}) {
  return ComposeWebPage(file_name, screen, lists, board);
}

// The text between the first `open` and the `close` after it.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  // An absent `open` gives an empty string. An absent `close` makes `find` return `npos`, and the
  // huge length left after subtracting `start` is cut by `substr` to the end of the text.
  std::size_t start = text.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  return text.substr(start, text.find(close, start) - start);
}

output::ListRows SampleList() {
  output::ListRows list;
  list.sub_bulletin = 1;
  list.title = "Top Uploaders";
  list.rows = {{1, std::string("SYSOP"), {1234, 1}, "1234K", {}}, {2, std::nullopt, {0, 1}, "0K", {}}};
  return list;
}

TEST(WebPage, AttributeClassesNameForegroundBackgroundAndBlink) {
  // The counter is an `int` because a `std::uint8_t` would wrap from 255 to 0 and never end the
  // loop. Worked example: 159 (0x9F) gives 159 % 16 = 15 and 159 / 16 = 9, 9 % 8 = 1, and is at
  // least 128, so "f15 b1 k".
  for (int attribute = 0; attribute < 256; ++attribute) {
    SCOPED_TRACE(attribute);
    const int foreground = attribute % 16;          // bright is part of the colour
    const int background = (attribute / 16) % 8;    // bit 7 is the blink, not a colour
    std::string expected = "f" + std::to_string(foreground) + " b" + std::to_string(background);
    if (attribute >= 128) expected += " k";
    EXPECT_EQ(AttributeClasses(static_cast<std::uint8_t>(attribute)), expected);
  }
}

TEST(WebPage, EveryAttributeStandsInItsClassesAndEveryClassHasItsDosColour) {
  // Neighbouring cells all differ in attribute, so no two can merge into one span and each of the
  // 256 must appear by itself.
  output::ScreenRow row;
  for (int attribute = 0; attribute < 256; ++attribute) {
    row.push_back({'X', static_cast<std::uint8_t>(attribute)});
  }
  const std::string page = Page({row});
  const std::string screen = Between(page, "<pre", "</pre>");
  std::size_t at = 0;
  for (int attribute = 0; attribute < 256; ++attribute) {
    SCOPED_TRACE(attribute);
    const std::string span =
        "<span class=\"" + AttributeClasses(static_cast<std::uint8_t>(attribute)) + "\">X</span>";
    // The search resumes behind the previous match, which checks the order as well as the
    // presence. The assertion stops the loop on a miss, since `at` computed from `npos` would be
    // meaningless.
    std::size_t found = screen.find(span, at);
    ASSERT_NE(found, std::string::npos) << "in order, one span per attribute";
    at = found + span.size();
  }
  const char* hex[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                         "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                         "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_NE(page.find(".f" + std::to_string(colour) + "{color:" + hex[colour] + "}"),
              std::string::npos);
    if (colour < 8) {
      // The closing brace is left out here, unlike for the foreground, so the rule may carry
      // further declarations after its colour.
      EXPECT_NE(page.find(".b" + std::to_string(colour) + "{background:" + hex[colour]),
                std::string::npos);
    }
  }
  EXPECT_NE(page.find("@media (prefers-reduced-motion:reduce){.k{animation:none}}"),
            std::string::npos)
      << "blink is still for a reader who asked for less motion";
}

TEST(WebPage, RunsOfOneAttributeShareASpan) {
  // Three rows, the middle one empty. Each row ends in a newline, so the empty one shows as the
  // second of two in a row. 0x1F is 31: 31 % 16 = 15 and 31 / 16 = 1, hence "f15 b1".
  const std::string page = Page({{{'a', 7}, {'b', 7}, {'c', 0x1F}}, {}, {{'d', 7}}});
  EXPECT_EQ(Between(page, "aria-hidden=\"true\">", "</pre>"),
            "<span class=\"f7 b0\">ab</span><span class=\"f15 b1\">c</span>\n\n"
            "<span class=\"f7 b0\">d</span>\n");
}

TEST(WebPage, EveryCodePage437GlyphShowsAsItsUnicodeCharacter) {
  output::ScreenRow row;
  for (int character = 0; character < 256; ++character) {
    row.push_back({static_cast<std::uint8_t>(character), 7});
  }
  // All cells share attribute 7, so one span holds them all. A '<' among the glyphs is escaped, so
  // the first "</span>" found is the real end.
  const std::string screen = Between(Page({row}), "<span class=\"f7 b0\">", "</span>");
  std::string expected;
  for (int character = 0; character < 256; ++character) {
    const char32_t glyph = base::kCp437Glyphs[static_cast<std::size_t>(character)];
    switch (glyph) {
      case U'<': expected += "&lt;"; break;
      case U'>': expected += "&gt;"; break;
      case U'&': expected += "&amp;"; break;
      case U'"': expected += "&quot;"; break;
      case U'\'': expected += "&#39;"; break;
      default: expected += base::EncodeUtf8(glyph);
    }
  }
  EXPECT_EQ(screen, expected);
}

TEST(WebPage, NamesAndTitlesAreEscapedAndHoldNoControlCharacter) {
  output::ListRows list = SampleList();
  list.title = "<i>Top & \"best\"</i>";
  // The explicit length of 21 keeps the final NUL, which a plain literal would lose. On the page
  // the five control bytes come out as their code page 437 glyphs, the NUL as a space.
  list.rows[0].name = std::string("<b>O'HARA & \"CO\"\x01\x1b\r\n\x00", 21);
  WebBoard board;
  // The literal is split because a hex escape takes every hex digit that follows, and the B's of
  // "BBS" are hex digits.
  board.name = "<Joe's> \x01" "BBS";
  const std::string page = Page({{{'<', 7}, {'&', 7}}}, {&list}, "B&<1>", board);
  EXPECT_NE(page.find("<title>&lt;i&gt;Top &amp; &quot;best&quot;&lt;/i&gt; \u2013 &lt;Joe&#39;s&gt; "
                      "\u263aBBS</title>"),
            std::string::npos);
  EXPECT_NE(Page({}, {}, "B&<1>").find("<title>B&amp;&lt;1&gt;</title>"), std::string::npos)
      << "a bulletin without lists is called by its file name";
  EXPECT_NE(page.find("<h2>&lt;i&gt;Top &amp; &quot;best&quot;&lt;/i&gt;</h2>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>1</td><td>&lt;b&gt;O&#39;HARA &amp; &quot;CO&quot;☺←♪◙ </td>"
                      "<td>1234K</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"f7 b0\">&lt;&amp;</span>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  // UTF-8 bytes from 0x80 up are negative where `char` is signed, so without the cast they would
  // count as control bytes.
  for (char c : page) {
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << "control byte " << int(c);
  }
}

TEST(WebPage, ShowsEachRankOnARowOfItsOwn) {
  output::ListRows list = SampleList();
  list.period = "December 2026";
  const std::string lists = Between(Page({}, {&list}), "<main class=\"lists\">", "</main>");
  EXPECT_EQ(lists,
            "\n<h1>Top Uploaders</h1>\n<section>\n<h2>Top Uploaders</h2>\n<p>December 2026</p>\n"
            "<table>\n<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Name</th>"
            "<th scope=\"col\">Value</th></tr></thead>\n<tbody>\n"
            "<tr><td>1</td><td>SYSOP</td><td>1234K</td></tr>\n"
            "<tr><td>2</td><td>&lt;Nobody&gt;</td><td>0K</td></tr>\n</tbody>\n</table>\n"
            "</section>\n");
  // The fallback "Top uploaders" differs from the set title only in its small u, so the match is
  // case-sensitive on purpose of telling them apart.
  list.title.clear();
  EXPECT_NE(Page({}, {&list}).find("<h2>Top uploaders</h2>"), std::string::npos)
      << "a list without a title is named by its statistic";
}

TEST(WebPage, IsCalledByItsListsAndTheBoardAndSaysWhenTheyWereMade) {
  output::ListRows uploads = SampleList();
  output::ListRows callers = SampleList();
  callers.sub_bulletin = 4;
  callers.title.clear();
  // 1798929005 is 22:30:05 UTC on 2027-01-02. With the offset of 60 minutes the page must say
  // 23:30:05+01:00 in the attribute, and 23:30 without seconds in the visible text.
  WebBoard board{"The Board", "", std::chrono::sys_seconds{std::chrono::seconds{1798929005}}, 60, {}};
  const std::string page = Page({}, {&uploads, &callers}, "TOPALL", board);
  EXPECT_NE(page.find("<title>Top Uploaders, Top callers \u2013 The Board</title>"),
            std::string::npos);
  // The file name serves as a title only when there are no lists, so here it must not appear at
  // all.
  EXPECT_EQ(page.find("TOPALL"), std::string::npos);
  EXPECT_NE(page.find("<h1>Top Uploaders, Top callers \u2013 The Board</h1>"), std::string::npos);
  EXPECT_NE(page.find("Lists made <time datetime=\"2027-01-02T23:30:05+01:00\">"
                      "2027-01-02 23:30 +01:00</time>"),
            std::string::npos);
}

TEST(WebPage, StandsAloneWithoutScriptOrOutsideResource) {
  output::ListRows list = SampleList();
  // 0x8F is 143, at least 128, so the page checked here also has a blinking cell.
  const std::string page = Page({{{'a', 0x8F}}}, {&list});
  // `rfind` with position 0 can match only at the very start, so this tests the prefix.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  for (const char* outside : {"<script", "<link", "<img", "src=", "href=", "url(", "@import", "http"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // First and last match are at the same place, so there is no second style sheet.
  EXPECT_EQ(page.find("<style>"), page.rfind("<style>")) << "one style sheet";
  EXPECT_NE(page.find("width:80ch"), std::string::npos);
  EXPECT_NE(page.find("monospace"), std::string::npos);
}

}  // namespace
}  // namespace quilbex::web
