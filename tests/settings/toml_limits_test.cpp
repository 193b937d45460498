// Tests of the depth limits quilbex.toml is held to before the TOML parser reads it: what
// is refused, where the message points, and that quoted text and notes never count.
#include "settings/toml_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"

namespace quilbex::settings {
namespace {

// Joins `parts` distinct names with dots: 1 gives "a", 3 gives "a.p1.p2". There is one dot fewer
// than there are parts, which the rows at 16 and 17 rely on.
std::string Dotted(int parts) {
  std::string key = "a";
  for (int k = 1; k < parts; ++k) key += ".p" + std::to_string(k);
  return key;
}

// Puts `depth` openings before a single 1 and as many closings after it: [[1]] for two lists, { x
// = { x = 1 } } for two inline tables, where each level needs a key. `open` and `close` must be a
// pair; nothing here checks that.
std::string Nested(int depth, char open, char close) {
  std::string value;
  for (int k = 0; k < depth; ++k)
    value += open == '{' ? std::string("{ x = ") : std::string(1, open);
  value += "1";
  for (int k = 0; k < depth; ++k) value += close == '}' ? std::string(" }") : std::string(1, close);
  return value;
}

TEST(FindTooDeepTest, RefusesOnlyBeyondTheLimits) {
  struct Case {
    const char* name;
    std::string text;
    std::string at;  // "LINE:COLUMN", or "" when the text keeps within the limits
    const char* says = "";
  };
  const Case cases[] = {
      {"a header of 16 parts", "[" + Dotted(16) + "]\n", ""},
      {"a header of 17 parts", "keep_days = 3\n\n  [" + Dotted(17) + "]\n", "3:4",
       "this table header has more than 16 dotted parts"},
      {"an array-of-tables header of 17 parts", "[[" + Dotted(17) + "]]\n", "1:3",
       "this table header"},
      {"a key of 16 parts", Dotted(16) + " = 1\n", ""},
      {"a key of 17 parts", "x = 1\n" + Dotted(17) + " = 1\n", "2:1",
       "this key has more than 16 dotted parts"},
      {"a key of 17 parts with spaces",
       "a . b . c . d . e . f . g . h . i . j . k . l . m . n . "
       "o . p . q = 1\n",
       "1:1", "this key"},
      {"a key of 17 parts in an inline table", "t = { " + Dotted(17) + " = 1 }\n", "1:7",
       "this key"},
      {"a key after a comma in an inline table", "t = { x = 1, " + Dotted(17) + " = 1 }\n", "1:14",
       "this key"},
      {"a header of 300000 parts", "[" + Dotted(300000) + "]\n", "1:2", "more than 16"},
      {"lists 16 deep", "x = " + Nested(16, '[', ']') + "\n", ""},
      {"lists 17 deep", "x = " + Nested(17, '[', ']') + "\n", "1:21",
       "lists and tables nested more than 16 deep"},
      {"inline tables 17 deep", "x = " + Nested(17, '{', '}') + "\n", "1:101", "nested"},
      {"lists deep over lines", "x = [\n" + Nested(16, '[', ']') + "\n]\n", "2:16", "nested"},
      {"nesting 17 deep at 300000", "x = " + Nested(300000, '[', ']') + "\n", "1:21", "nested"},
      {"dots and brackets in strings",
       "[web]\ndirectory = \"" + Dotted(40) + "[[[[[[[[[[[[[[[[[[\"\n", ""},
      {"an escaped quote in a string", "x = \"\\\"" + std::string(20, '[') + "\"\n", ""},
      {"a multi-line string",
       "x = \"\"\"\n" + std::string(20, '[') + "\n" + Dotted(20) + "\"\"\"\n", ""},
      {"a literal string", "x = '" + std::string(20, '{') + "'\n", ""},
      {"a multi-line literal string", "x = '''" + std::string(20, '{') + "\n'''\n", ""},
      {"a quoted key with dots", "\"" + Dotted(20) + "\".b = 1\n", ""},
      {"a note", "# [" + Dotted(20) + "] " + std::string(20, '[') + "\nx = 1\n", ""},
      {"a note after a value", "x = 1 # " + std::string(20, '[') + "\n", ""},
      {"a number with a fraction", "x = [" + std::string("1.5, ") + "2.25]\n", ""},
      {"a character beyond ASCII counts once", "t = { \xC3\xA9 = 1, " + Dotted(17) + " = 1 }\n",
       "1:14", "this key"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::optional<DepthMistake> found = FindTooDeep(row.text);
    if (row.at.empty()) {
      // The message is streamed only when the expectation fails, so found->what is read only when
      // there is a mistake to show.
      EXPECT_FALSE(found) << found->what;
      continue;
    }
    // ASSERT leaves the whole test, rows below included; going on would read an empty optional.
    ASSERT_TRUE(found);
    EXPECT_EQ(std::to_string(found->line) + ":" + std::to_string(found->column), row.at);
    EXPECT_NE(found->what.find(row.says), std::string::npos) << found->what;
  }
}

// The parser itself never sees such a file: the mistake comes back located, as any other.
TEST(FindTooDeepTest, ParseSettingsRefusesADeepFileWithItsPlace) {
  Result<Settings> parsed = ParseSettings("[" + Dotted(300000) + "]\n", "quilbex.toml");
  ASSERT_FALSE(parsed);
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix:
  // file name, line, column, then the message.
  EXPECT_EQ(parsed.error().reason.rfind("quilbex.toml:1:2: this table header has more than 16", 0),
            0u)
      << parsed.error().reason;
  // "exclude = " takes ten characters, so the 17th [ is in column 27.
  Result<Settings> nested = ParseSettings("exclude = " + Nested(100000, '[', ']') + "\n", "Q.TOML");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().reason.rfind("Q.TOML:1:27: lists and tables nested", 0), 0u)
      << nested.error().reason;
  // Settings as deep as the limits are still read (and refused only for what they say).
  Result<Settings> within = ParseSettings("[bulletin.1]\nperiod = \"week\"\n", "quilbex.toml");
  EXPECT_TRUE(within) << within.error().reason;
}

}  // namespace
}  // namespace quilbex::settings
