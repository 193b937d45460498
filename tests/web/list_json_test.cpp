// The JSON of a bulletin's lists: valid, and equal to the lists it was made from.
#include "web/list_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quilbex::web {
namespace {

using nlohmann::json;

// Sets only the number, title and rows. The period and its start stay unset, so a test that needs
// them assigns them afterwards.
output::ListRows List(int sub_bulletin, std::string title, std::vector<output::ListRow> rows) {
  output::ListRows list;
  list.sub_bulletin = sub_bulletin;
  list.title = std::move(title);
  list.rows = std::move(rows);
  return list;
}

// 2027-01-02 22:30:05 UTC, made on a clock an hour ahead of UTC.
WebBoard Board(std::string name = "The \xDB Board") {
  // The 60 is the clock's offset in minutes. It turns 22:30:05 UTC into the 23:30:05+01:00
  // expected in the tests.
  return {std::move(name), "", std::chrono::sys_seconds{std::chrono::seconds{1798929005}}, 60, {}};
}

// The lists are handed over by pointer, so they must live until the call returns. Between them
// they cover a whole number, a row without a name and a ratio.
TEST(ListJson, HoldsEveryListAndRowAsComposed) {
  const output::ListRows uploads =
      List(1, "Top Uploaders", {{1, std::string("SYSOP"), {1234, 1}, "1234K", {}},
                                {2, std::nullopt, {0, 1}, "0K", {}}});
  const output::ListRows ratios =
      List(5, "Top Post/Call Ratios", {{1, std::string("ALICE"), {29, 200}, "0.15", {}}});
  const json parsed = json::parse(ComposeListJson(3, "RATIOS", {&uploads, &ratios}, Board()));

  // The library reads a braced list of pairs that start with a string as an object, and other
  // braced lists as arrays, so the depth of the braces matters here. List numbers 1 and 5 become
  // the letters A and E. In each line the name is padded with dots to 44 characters: " 1. SYSOP"
  // is 9 and takes 35 dots, " 2. <Nobody>" is 12 and takes 32. The ratio's value is the full 29 /
  // 200 = 0.145, while its text is the rounded "0.15" of the row.
  const json expected = {
      {"bulletin", 3},
      {"name", "RATIOS"},
      {"board", "The \u2588 Board"},
      {"generated_at", "2027-01-02T23:30:05+01:00"},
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
  EXPECT_FALSE(parsed["lists"][0].contains("since"));
  EXPECT_FALSE(parsed["lists"][0].contains("until"));
  EXPECT_EQ(json::parse(ComposeListJson(3, "RATIOS", {}, Board("")))["board"], nullptr)
      << "no board name where none is set";
  // The comparison with the expected document treats 1234 and 1234.0 as equal, so the integer type
  // needs a check of its own.
  EXPECT_TRUE(parsed["lists"][0]["rows"][0]["value"].is_number_integer());
}

TEST(ListJson, GivesThePeriodWhereOneIsKnown) {
  output::ListRows list = List(4, "Top Callers", {});
  list.period = "7 days";
  list.since = "2026-12-26T23:05:00+01:00";
  output::ListRows unknown_start = List(1, "Top Uploaders", {});
  // A period without a start: "since" is then present but null, unlike a list without a period,
  // which has no such key at all.
  unknown_start.period = "week";
  const json parsed = json::parse(ComposeListJson(1, "BULL1", {&list, &unknown_start}, Board()));
  EXPECT_EQ(parsed["lists"][0]["period"], "7 days");
  EXPECT_EQ(parsed["lists"][0]["since"], "2026-12-26T23:05:00+01:00");
  // The end of a period is the moment the board's files were made, so both lists share it.
  EXPECT_EQ(parsed["lists"][0]["until"], "2027-01-02T23:30:05+01:00");
  EXPECT_EQ(parsed["lists"][1]["since"], nullptr) << "a period whose start no snapshot gives";
  EXPECT_EQ(parsed["lists"][1]["until"], "2027-01-02T23:30:05+01:00");
  // A list without rows gives an empty array and not null, so a reader can loop over it
  // unconditionally.
  EXPECT_EQ(parsed["lists"][0]["rows"], json::array());
}

TEST(ListJson, NamesAreUtf8GlyphsWithEveryCharacterEscapedByTheLibrary) {
  // Ten bytes: five ASCII characters that matter to JSON or HTML, then five code page 437 bytes.
  // Parsing must give back the first five unchanged and the others as their glyphs, 0x01 as ☺ and
  // 0xDB as █.
  const std::string name("<\"\\&'\x01\x1b\x7f\x82\xDB", 10);
  output::ListRows list = List(3, "Top \x82", {{1, name, {5, 1}, "5", {}}});
  const std::string text = ComposeListJson(2, "B\x82", {&list});
  const json parsed = json::parse(text);
  EXPECT_EQ(parsed["name"], "Bé");
  EXPECT_EQ(parsed["lists"][0]["title"], "Top é");
  EXPECT_EQ(parsed["lists"][0]["rows"][0]["name"], "<\"\\&'☺←⌂é█");
  for (char c : text) {
    // A newline can only stand between tokens here, because the parse above would have rejected a
    // raw one inside a string.
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << "control byte " << int(c);
  }
}

TEST(ListJson, ABulletinWithoutListsHasAnEmptyListArray) {
  const json parsed = json::parse(ComposeListJson(5, "EMPTY", {}));
  EXPECT_EQ(parsed["lists"], json::array());
}

}  // namespace
}  // namespace quilbex::web
