// The chart of a list's top users: a line and a legend entry per user, gaps where the
// slot was not theirs, a text alternative, and nothing a page could run or fetch.
#include "web/list_chart.h"

#include <gtest/gtest.h>

namespace quilbex::web {
namespace {

// Both tests start from this list: the first charts it as it stands, the second replaces its
// number and its chart. Each inner vector of values belongs to the row at the same index and has
// one slot per night, so EVE has no value on the first night, then 35 and 60. The title and names
// hold markup characters and a control byte, which must come out escaped or as glyphs.
output::ListRows ChartedList() {
  output::ListRows list;
  list.sub_bulletin = 4;
  list.title = "Top <Callers>";
  list.rows = {{1, std::string("EVE & \"CO\""), {60, 1}, "60", {}},
               {2, std::string("ANN\x01"), {50, 1}, "50", {}}};
  list.chart = output::ListChart{{"2027-01-01", "2027-01-02", "2027-01-03"},
                                 {{std::nullopt, 35, 60}, {50, 50, 50}}};
  return list;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(ListChart, DrawsALineAndALegendEntryPerUser) {
  const std::string svg = ComposeListChart(ChartedList(), 3);
  // With position 0, rfind matches only at the very start of the text. The 3 passed to the call
  // comes back in both ids, which tie the picture to its title and description.
  EXPECT_EQ(svg.rfind("<figure class=\"chart\">\n<svg viewBox=\"0 0 640 270\" role=\"img\" "
                      "aria-labelledby=\"chart3t chart3d\">",
                      0),
            0u)
      << svg;
  EXPECT_EQ(Count(svg, "<g class=\"series\""), 2u);
  EXPECT_EQ(Count(svg, "<g class=\"legend\""), 2u);
  EXPECT_EQ(Count(svg, "<circle"), 5u) << "one dot per value, none where there is none";
  // EVE's line starts on the second night; the highest value is at the top of the frame.
  EXPECT_NE(svg.find("d=\"M344.0 88.5L624.0 16.0\""), std::string::npos) << svg;
  // Three nights spread over x 64 to 624 lie 280 apart. The top value 60 is at y 16 and each unit
  // below it adds 2.9, so 50 lands at 16 + 10 * 2.9 = 45.0 and 35 at 88.5.
  EXPECT_NE(svg.find("d=\"M64.0 45.0L344.0 45.0L624.0 45.0\""), std::string::npos) << svg;
  EXPECT_NE(svg.find(">1. EVE &amp; &quot;CO&quot;</text>"), std::string::npos);
  EXPECT_NE(svg.find(">2. ANN\u263a</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title id=\"chart3t\">Top &lt;Callers&gt;: the top 2 over 3 nights</title>"),
            std::string::npos);
  // Only a user's first and last present values are told: ANN's middle night is left out, and EVE
  // begins on the second night.
  EXPECT_NE(svg.find("<desc id=\"chart3d\">1. EVE &amp; &quot;CO&quot;: 35 on 2027-01-02, 60 on "
                     "2027-01-03. 2. ANN\u263a: 50 on 2027-01-01, 50 on 2027-01-03. </desc>"),
            std::string::npos)
      << svg;
  for (const char* outside : {"<script", "href", "http", "url(", "<image", "<foreignObject", "on"
                                                                                             "load"}) {
    EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
  }
  for (char c : svg) {
    // Without the cast, the UTF-8 bytes of a glyph would be negative where char is signed, and
    // would fail the comparison.
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << "control byte " << int(c);
  }
}

TEST(ListChart, ARatioListKeepsItsDecimals) {
  output::ListRows list = ChartedList();
  list.sub_bulletin = 5;
  // The rows still carry the texts "60" and "50", so the decimals expected below can only come
  // from these values.
  list.chart = output::ListChart{{"2027-01-02", "2027-01-03"}, {{0.25, 0.5}, {0.125, 0.125}}};
  const std::string svg = ComposeListChart(list, 1);
  EXPECT_NE(svg.find("text-anchor=\"end\">0.50</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("0.25 on 2027-01-02, 0.50 on 2027-01-03"), std::string::npos) << svg;
}

}  // namespace
}  // namespace quilbex::web
