// The JSON of a bulletin's lists: valid, and equal to the lists it was made from.
#include "web/list_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quilbex::web {
namespace {

using nlohmann::json;

// Composes the JSON of hand-built lists, parses it again with the nlohmann library and compares
// the result with the values that went in. List fills the ListRows, and the tests pass pointers to
// them, so the lists stay alive as locals during the call. The raw text is looked at only where
// parsing would hide a difference, as with control bytes.
output::ListRows List(int sub_bulletin, std::string title, std::vector<output::ListRow> rows) {
  output::ListRows list;
  list.sub_bulletin = sub_bulletin;
  list.title = std::move(title);
  list.rows = std::move(rows);
  return list;
}

// The value is the exact fraction and the text the rounded one: 29 / 200 gives 0.145 beside
// "0.15". In a line, name and dots together fill 40 columns: SYSOP takes 5 and 35 dots, <Nobody>
// takes 8 and 32 dots.
TEST(ListJson, HoldsEveryListAndRowAsComposed) {
  const output::ListRows uploads =
      List(1, "Top Uploaders", {{1, std::string("SYSOP"), {1234, 1}, "1234K"},
                                {2, std::nullopt, {0, 1}, "0K"}});
  const output::ListRows ratios =
      List(5, "Top Post/Call Ratios", {{1, std::string("ALICE"), {29, 200}, "0.15"}});
  const json parsed = json::parse(ComposeListJson(3, "RATIOS", {&uploads, &ratios}));

  const json expected = {
      {"bulletin", 3},
      {"name", "RATIOS"},
      {"lists",
       {{{"letter", "A"},
         {"title", "Top Uploaders"},
         {"statistic", "uploaded_kilobytes"},
         {"rows",
          {{{"rank", 1}, {"name", "SYSOP"}, {"value", 1234}, {"text", "1234K"},
            {"line", " 1. SYSOP" + std::string(35, '.') + " 1234K"}},
           {{"rank", 2}, {"name", nullptr}, {"value", 0}, {"text", "0K"},
            {"line", " 2. <Nobody>" + std::string(32, '.') + " 0K"}}}}},
        {{"letter", "E"},
         {"title", "Top Post/Call Ratios"},
         {"statistic", "posts_per_call"},
         {"rows",
          {{{"rank", 1}, {"name", "ALICE"}, {"value", 0.145}, {"text", "0.15"},
            {"line", " 1. ALICE" + std::string(35, '.') + " 0.15"}}}}}}},
  };
  EXPECT_EQ(parsed, expected) << parsed.dump(2);
  EXPECT_FALSE(parsed["lists"][0].contains("period")) << "no period where none is known";
  // The library compares 1234 and 1234.0 as equal, so the comparison above would not notice a
  // whole number written as a float.
  EXPECT_TRUE(parsed["lists"][0]["rows"][0]["value"].is_number_integer());
}

TEST(ListJson, GivesThePeriodWhereOneIsKnown) {
  output::ListRows list = List(4, "Top Callers", {});
  list.period = "December 2026";
  const json parsed = json::parse(ComposeListJson(1, "BULL1", {&list}));
  EXPECT_EQ(parsed["lists"][0]["period"], "December 2026");
  EXPECT_EQ(parsed["lists"][0]["rows"], json::array());
}

TEST(ListJson, NamesAreUtf8GlyphsWithEveryCharacterEscapedByTheLibrary) {
  // The length of 10 counts bytes, among them two control characters, DEL and two bytes above 127.
  const std::string name("<\"\\&'\x01\x1b\x7f\x82\xDB", 10);
  output::ListRows list = List(3, "Top \x82", {{1, name, {5, 1}, "5"}});
  const std::string text = ComposeListJson(2, "B\x82", {&list});
  const json parsed = json::parse(text);
  EXPECT_EQ(parsed["name"], "Bé");
  EXPECT_EQ(parsed["lists"][0]["title"], "Top é");
  EXPECT_EQ(parsed["lists"][0]["rows"][0]["name"], "<\"\\&'☺←⌂é█");
  // The cast matters where char is signed: the bytes of a UTF-8 glyph would be negative and fail
  // the test. Line feeds are allowed as layout between the values.
  for (char c : text) {
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << "control byte " << int(c);
  }
}

TEST(ListJson, ABulletinWithoutListsHasAnEmptyListArray) {
  const json parsed = json::parse(ComposeListJson(5, "EMPTY", {}));
  // An empty array is not equal to null, so a reader can loop over the lists without a special
  // case.
  EXPECT_EQ(parsed["lists"], json::array());
}

}  // namespace
}  // namespace quilbex::web
