// Tests of quilbex.toml: every key read, each kind of mistake reported at its line and
// column, and the file found and read like the program's other inputs.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace quilbex::settings {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

// The tables stand out of order on purpose. Bulletin N is read into bulletins[N - 1] and title
// letter A into titles[0], so title D of [bulletin.3] is bulletins[2].titles[3].
TEST(ParseSettingsTest, ReadsEveryKey) {
  // Characters beyond ASCII are written as byte escapes, so the input does not depend on the
  // encoding of this source. They stand in comments as well as in double quotes, the two places
  // where this text shows them to be accepted.
  const std::string text =
      "# Quilbex settings, caf\xC3\xA9 edition\n"
      "exclude = [\"CO SYSOP\", \"Test User  \", 5]  # \xC3\xA9 in a note\n"
      "keep_days = 62\n"
      "[bulletin.3]\n"
      "period = \"7 days\"\n"
      "titles = { D = \"Top Callers This Week\", A = \"\xE2\x96\x88 Up \xC3\xA9\" }\n"
      "[bulletin.1]\n"
      "period = \"month\"\n"
      "[bulletin.2]\n"
      "period = \"week\"\n"
      "[bulletin.4]\n"
      "period = \"all\"\n"
      "movement = true\n"
      "[web]\n"
      "directory = \"/srv/www/board\"\n"
      "board = \"The \xE2\x96\x88 Board\"\n"
      "link = \"telnet://bbs.example.org:23\"\n";
  Result<Settings> parsed = ParseSettings(text, "quilbex.toml");
  // An ASSERT, not an EXPECT: the next line dereferences the result, which holds settings only on
  // success.
  ASSERT_TRUE(parsed) << parsed.error().reason;
  const Settings& settings = *parsed;
  EXPECT_TRUE(settings.present);
  // Names and record numbers share one list and keep the order in which they were typed.
  ASSERT_EQ(settings.exclusions.size(), 3u);
  EXPECT_EQ(settings.exclusions[0].name, "CO SYSOP");
  // Parsing leaves the trailing spaces as typed; setting them aside is the work of ComparableName.
  EXPECT_EQ(settings.exclusions[1].name, "Test User  ");
  // An entry given as a number has an empty name, which is how it can be told from an excluded
  // name: a blank name is refused when the file is parsed.
  EXPECT_EQ(settings.exclusions[2].name, "");
  EXPECT_EQ(settings.exclusions[2].record_number, 5u);
  EXPECT_EQ(settings.keep_days, 62);
  // The second member is the number of days and stays 0 for the kinds that have none. The outer
  // parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(settings.bulletins[2].period, (Period{PeriodKind::kDays, 7}));
  EXPECT_EQ(settings.bulletins[0].period, (Period{PeriodKind::kMonth, 0}));
  EXPECT_EQ(settings.bulletins[1].period, (Period{PeriodKind::kWeek, 0}));
  // Bulletin 4 says "all" and bulletin 5 has no table; both come out as all time, so that is also
  // the default.
  EXPECT_TRUE(settings.bulletins[3].period.IsAllTime());
  EXPECT_TRUE(settings.bulletins[4].period.IsAllTime());
  EXPECT_EQ(settings.bulletins[2].titles[3], "Top Callers This Week");
  // UTF-8 in the file, code page 437 in the bulletin: the full block and e acute.
  EXPECT_EQ(settings.bulletins[2].titles[0], "\xDB Up \x82");
  // Titles are optional one by one: [bulletin.3] names D and A, and B stays unset instead of
  // becoming an empty title.
  EXPECT_FALSE(settings.bulletins[2].titles[1]);
  EXPECT_EQ(settings.web_directory, "/srv/www/board");
  // The board name is converted like a title: the three UTF-8 bytes E2 96 88 become the single
  // byte DB.
  EXPECT_EQ(settings.web_board, "The \xDB Board");
  EXPECT_EQ(settings.web_link, "telnet://bbs.example.org:23");
  EXPECT_TRUE(settings.bulletins[3].movement);
  // [bulletin.3] has a table but no movement key, and a missing key means false.
  EXPECT_FALSE(settings.bulletins[2].movement);
  // Several settings here would each be enough: keep_days, the periods of bulletins 1 to 3 and the
  // movement of bulletin 4. The test of KeepsHistory() further down takes them one at a time.
  EXPECT_TRUE(settings.KeepsHistory());
}

// A period as a sysop types it: any case, "day" or "days" whatever the number.
TEST(ParseSettingsTest, PeriodsInTheSpellingsASysopTypes) {
  struct Case {
    const char* typed;
    Period period;
    const char* described;
  };
  // DescribePeriod writes one fixed spelling whatever was typed: lower case, with "day" for 1 and
  // "days" for the larger numbers here. So "1 days" is described as "1 day" and "30 day" as "30
  // days".
  const Case cases[] = {
      {"Week", {PeriodKind::kWeek, 0}, "week"},
      {"MONTH", {PeriodKind::kMonth, 0}, "month"},
      {"7 Days", {PeriodKind::kDays, 7}, "7 days"},
      {"1 day", {PeriodKind::kDays, 1}, "1 day"},
      {"1 days", {PeriodKind::kDays, 1}, "1 day"},
      {"30 day", {PeriodKind::kDays, 30}, "30 days"},
      {"last week", {PeriodKind::kLastWeek, 0}, "last week"},
      {"Last Month", {PeriodKind::kLastMonth, 0}, "last month"},
      {"LAST WEEK", {PeriodKind::kLastWeek, 0}, "last week"},
      {"All", {PeriodKind::kAll, 0}, "all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The value is set into a complete small file, so it passes through the same TOML reading as a
    // sysop's own.
    Result<Settings> settings =
        ParseSettings(std::string("[bulletin.1]\nperiod = \"") + c.typed + "\"\n", "quilbex.toml");
    ASSERT_TRUE(settings) << settings.error().reason;
    EXPECT_EQ(settings->bulletins[0].period, c.period);
    EXPECT_EQ(DescribePeriod(settings->bulletins[0].period), c.described);
  }
  // Case is forgiven but spacing is not: a missing, doubled or leading space makes the period
  // unknown, as does a word outside the list.
  for (const char* wrong : {"lastweek", "last  month", "next week", " week"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(
        ParseSettings(std::string("[bulletin.1]\nperiod = \"") + wrong + "\"\n", "quilbex.toml"));
  }
}

TEST(ParseSettingsTest, HistoryIsKeptOnlyForAPeriodMovementOrKeepDays) {
  struct Case {
    const char* name;
    const char* text;
    bool keeps_history;
  };
  // Each row isolates what may call for history. "period all" and "movement false" write their key
  // out and still need none, so the answer depends on the value and not on whether the key is
  // present. Exclusions and titles have no say in it.
  const Case cases[] = {
      {"empty file", "", false},
      {"exclusions and titles only", "exclude = [2]\n[bulletin.1]\ntitles = { A = \"X\" }\n",
       false},
      {"period all", "[bulletin.2]\nperiod = \"all\"\n", false},
      {"keep_days alone", "keep_days = 1\n", true},
      {"one day", "[bulletin.5]\nperiod = \"1 day\"\n", true},
      {"movement alone: it needs the night before", "[bulletin.3]\nmovement = true\n", true},
      {"movement false", "[bulletin.3]\nmovement = false\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Settings> settings = ParseSettings(c.text, "quilbex.toml");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->KeepsHistory(), c.keeps_history);
  }
}

// Covers mistakes in a setting's value or key, plus text that breaks the rules on encoding. Lines
// and columns both count from 1.
TEST(ParseSettingsTest, EachMistakeNamesItsLineAndColumn) {
  struct Case {
    const char* name;
    // A std::string because some rows are put together at run time, such as the board name of 61
    // characters, one more than fits.
    std::string text;
    const char* prefix;  // FILE:LINE:COLUMN:
    // A part of the message that must occur somewhere in it, so a row can quote just the words
    // that matter to its case.
    const char* says;
  };
  // An unknown key is reported where the key begins, a bad value where the value begins: in
  // keep_days = 0 the key fills columns 1 to 9 and the value stands at 13. Columns count
  // characters, not bytes, so the Q after a title of one e acute is at 21, although it is the 22nd
  // byte. Number and length limits are tried just outside the range, such as 0 and 3661, or 31
  // characters where 30 fit.
  const Case cases[] = {
      {"not TOML at all", "exclude = [\n",
       "quilbex.toml:1:11: ", "this list is not closed: a ']' is missing"},
      {"unknown key", "keep_days = 3\nkeep_weeks = 2\n", "quilbex.toml:2:1: ",
       "unknown key 'keep_weeks' in quilbex.toml (known: exclude, keep_days, bulletin, web)"},
      {"keep_days of the wrong type", "keep_days = \"62\"\n",
       "quilbex.toml:1:13: ", "keep_days must be a whole number from 1 to 3660, not a string"},
      {"keep_days out of range", "keep_days = 0\n",
       "quilbex.toml:1:13: ", "keep_days must be a whole number from 1 to 3660, not 0"},
      {"keep_days too long", "keep_days = 3661\n", "quilbex.toml:1:13: ", "not 3661"},
      {"exclude not a list", "exclude = \"SYSOP\"\n",
       "quilbex.toml:1:11: ", "exclude must be a list of names and record numbers, not a string"},
      {"exclude holding a fraction", "exclude = [\"A\", 2.5]\n", "quilbex.toml:1:17: ",
       "exclude holds names and record numbers, not a number with a fraction"},
      {"excluding the sysop's record", "exclude = [1]\n", "quilbex.toml:1:12: ",
       "record 1 is never ranked (records 0 and 1 are the new-user template and the sysop); "
       "leave it out of exclude"},
      {"excluding the new-user template", "exclude = [\"A\", 0]\n", "quilbex.toml:1:17: ",
       "record 0 is never ranked (records 0 and 1 are the new-user template and the sysop); "
       "leave it out of exclude"},
      {"a negative record number", "exclude = [-2]\n", "quilbex.toml:1:12: ",
       "an excluded record number must be a whole number from 2 to 4294967295, not -2"},
      {"an empty name", "exclude = [\"  \"]\n", "quilbex.toml:1:12: ", "an excluded name is empty"},
      {"a name the board cannot show", "exclude = [\"\xE2\x82\xAC\"]\n",
       "quilbex.toml:1:12: ", "an excluded name holds a character the board cannot show"},
      {"bulletin 6", "[bulletin.6]\nperiod = \"week\"\n", "quilbex.toml:1:11: ",
       "unknown key '6' in [bulletin] (bulletins 1 to 5 of QUILBEX.CFG) (known: 1, 2, 3, 4, 5)"},
      {"bulletin not a table", "bulletin = 3\n", "quilbex.toml:1:12: ",
       "[bulletin] (bulletins 1 to 5 of QUILBEX.CFG) must be a table, not a whole number"},
      {"unknown bulletin key", "[bulletin.2]\nperiod = \"week\"\nperoid = \"month\"\n",
       "quilbex.toml:3:1: ",
       "unknown key 'peroid' in [bulletin.2] (known: period, titles, movement)"},
      {"period a number", "[bulletin.2]\nperiod = 7\n", "quilbex.toml:2:10: ",
       "period must be \"all\", \"N days\" (N from 1 to 3660), \"week\", \"month\", \"last week\" "
       "or \"last month\", not a whole number"},
      {"period in weeks", "[bulletin.2]\nperiod = \"2 weeks\"\n",
       "quilbex.toml:2:10: ", ", not \"2 weeks\""},
      {"period of 0 days", "[bulletin.2]\nperiod = \"0 days\"\n",
       "quilbex.toml:2:10: ", ", not \"0 days\""},
      {"period too long", "[bulletin.2]\nperiod = \"3661 days\"\n",
       "quilbex.toml:2:10: ", ", not \"3661 days\""},
      {"title for list F", "[bulletin.2]\ntitles = { F = \"x\" }\n",
       "quilbex.toml:2:12: ", "unknown key 'F' in [bulletin.2] titles (known: A, B, C, D, E)"},
      {"title too long", "[bulletin.2]\ntitles = { A = \"1234567890123456789012345678901\" }\n",
       "quilbex.toml:2:16: ", "[bulletin.2] title A has 31 characters; 30 at most fit in a header"},
      {"title with a tab", "[bulletin.2]\ntitles = { B = \"a\\tb\" }\n",
       "quilbex.toml:2:16: ", "[bulletin.2] title B holds a character the board cannot show"},
      {"title with the glyph of ESC", "[bulletin.2]\ntitles = { C = \"\xE2\x86\x90[2J\" }\n",
       "quilbex.toml:2:16: ",
       "[bulletin.2] title C holds \xE2\x86\x90, which the bulletin sends as the control character "
       "27"},
      {"title with the glyph of Ctrl-Z", "[bulletin.4]\ntitles = { A = \"x\xE2\x86\x92\" }\n",
       "quilbex.toml:2:16: ", "which the bulletin sends as the control character 26"},
      // Outside quotes TOML holds ASCII only; Debian's toml++ must never see such a
      // character there.
      {"a name without quotes", "exclude = [CAF\xC3\x89]\n",
       "quilbex.toml:1:15: ", "a character beyond ASCII outside quotes"},
      {"beyond ASCII after a value", "keep_days = 3 \xC3\xA9\n",
       "quilbex.toml:1:15: ", "a character beyond ASCII outside quotes"},
      {"a key beyond ASCII", "[bulletin.1]\n'x' = 1\npe\xEF\xBA\xBFriod = 3\n",
       "quilbex.toml:3:3: ", "a character beyond ASCII outside quotes"},
      {"a column after a character beyond ASCII",
       "[bulletin.1]\ntitles = { A = \"\xC3\xA9\", Q = \"x\" }\n",
       "quilbex.toml:2:21: ", "unknown key 'Q'"},
      {"in a literal string", "exclude = ['\xC3\xA9']\n", "quilbex.toml:1:13: ",
       "a character beyond ASCII in a '...' string; write it in double quotes"},
      {"not UTF-8", "exclude = [\"\xE9\"]\n", "quilbex.toml:1:13: ", "this is not UTF-8 text"},
      {"web directory a number", "[web]\ndirectory = 1\n",
       "quilbex.toml:2:13: ", "[web] directory must be a string, not a whole number"},
      {"movement a string", "[bulletin.1]\nmovement = \"yes\"\n",
       "quilbex.toml:2:12: ", "[bulletin.1] movement must be true or false, not a string"},
      {"board name with a control character", "[web]\nboard = \"A\\u0007B\"\n",
       "quilbex.toml:2:9: ", "[web] board holds a character the board cannot show"},
      {"board name too long", "[web]\nboard = \"" + std::string(61, 'x') + "\"\n",
       "quilbex.toml:2:9: ", "[web] board has 61 characters; 60 at most"},
      {"link to a script", "[web]\nlink = \"javascript:alert(1)\"\n",
       "quilbex.toml:2:8: ", "[web] link must be \"telnet://HOST[:PORT]\" or \"https://HOST/...\""},
      {"link over plain http", "[web]\nlink = \"http://bbs.example.org\"\n",
       "quilbex.toml:2:8: ", "[web] link must be"},
      {"link without a host", "[web]\nlink = \"https:///x\"\n",
       "quilbex.toml:2:8: ", "[web] link must be"},
      {"link with a quote", "[web]\nlink = \"https://a.org/\\\"x\"\n",
       "quilbex.toml:2:8: ", "no space, quote"},
  };
  // Two title rows hold arrows that do have a code page 437 byte, but one that is a control code:
  // 27 is ESC and 26 is Ctrl-Z. Sent in a bulletin, the first with "[2J" after it would clear the
  // caller's screen, so such titles are refused instead of converted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Settings> parsed = ParseSettings(c.text, "quilbex.toml");
    // error() may be read only after a failure, so this must stop the test. It also leaves the
    // rows after a failing one untried.
    ASSERT_FALSE(parsed);
    // rfind with position 0 can match only at the very start, so this asks whether the reason
    // begins with the prefix without searching the rest.
    EXPECT_EQ(parsed.error().reason.rfind(c.prefix, 0), 0u) << parsed.error().reason;
    EXPECT_NE(parsed.error().reason.find(c.says), std::string::npos) << parsed.error().reason;
  }
}

// A mistake of TOML's own is named where it is, in the program's words: an unclosed list,
// inline table or string where it begins, not a line or a value later where the parser
// noticed it.
TEST(ParseSettingsTest, TomlMistakesAreNamedWhereTheyAre) {
  struct Case {
    const char* name;
    std::string text;
    std::string says;  // the whole message
  };
  const Case cases[] = {
      {"a list not closed before a table", "exclude = [\"A\", \"B\"\n[web]\ndirectory = \"x\"\n",
       "quilbex.toml:1:11: this list is not closed: a ']' is missing before line 2, or a ',' "
       "between two of its values"},
      {"a list on two lines not closed", "exclude = [\"A\",\n  \"B\"\n\nkeep_days = 3\n",
       "quilbex.toml:1:11: this list is not closed: a ']' is missing before line 4, or a ',' "
       "between two of its values"},
      {"a list not closed at the end", "keep_days = 3\nexclude = [1, 2,\n",
       "quilbex.toml:2:11: this list is not closed: a ']' is missing"},
      {"a list after names beyond ASCII", "exclude = [\"\xC3\xA9\xC3\xA9\", \"B\"\nkeep_days = 3\n",
       "quilbex.toml:1:11: this list is not closed: a ']' is missing before line 2, or a ',' "
       "between two of its values"},
      {"a comma missing", "exclude = [\"A\" \"B\"]\n",
       "quilbex.toml:1:16: a ',' is missing between two values of this list, or its closing ']'"},
      {"a string not closed", "[web]\ndirectory = \"abc\nkeep_days = 3\n",
       "quilbex.toml:2:13: this string is not closed: end it with \" on the same line"},
      {"a string beyond ASCII not closed", "[web]\ndirectory = \"\xC3\xA9t\xC3\xA9\n",
       "quilbex.toml:2:13: this string is not closed: end it with \" on the same line"},
      {"a literal string not closed", "[web]\ndirectory = 'abc\n",
       "quilbex.toml:2:13: this string is not closed: end it with ' on the same line"},
      {"a multi-line string not closed", "[web]\ndirectory = \"\"\"abc\n\n",
       "quilbex.toml:2:13: this string is not closed: end it with \"\"\""},
      {"a string in a list not closed", "exclude = [\"A\", \"B]\n",
       "quilbex.toml:1:17: this string is not closed: end it with \" on the same line"},
      {"an inline table not closed", "[bulletin.1]\ntitles = { A = \"x\"\n",
       "quilbex.toml:2:10: this inline table is not closed on its line: end it with }"},
      {"a table header not closed", "[bulletin.1\nperiod = 'week'\n",
       "quilbex.toml:1:12: this table header is not closed: end it with ] on the same line"},
      {"a value missing", "keep_days =\n", "quilbex.toml:1:12: a value is missing after the '='"},
      {"no '='", "keep_days 3\n", "quilbex.toml:1:11: '=' is missing between the key and its value"},
      {"given twice", "keep_days = 3\nkeep_days = 4\n",
       "quilbex.toml:2:13: this is set a second time; each setting is given once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Settings> parsed = ParseSettings(c.text, "quilbex.toml");
    ASSERT_FALSE(parsed);
    // The whole text is compared, unlike in the test above, because the wording itself is under
    // test. A changed message has to be changed here too.
    EXPECT_EQ(parsed.error().reason, c.says);
  }
}

// Three shade glyphs and 27 digits make 30 characters but 36 bytes of UTF-8, so a limit counted in
// bytes would refuse this title. The literal is split after the last \x91 because a hex escape
// would otherwise take in the digits that follow.
TEST(ParseSettingsTest, ThirtyCharacterTitleFits) {
  Result<Settings> settings =
      ParseSettings("[bulletin.1]\ntitles = { E = \"\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91"
                    "345678901234567890123456789\" }\n",
                    "quilbex.toml");
  ASSERT_TRUE(settings);
  // The stored title is in code page 437, one byte for a character, so size() is the width in the
  // header.
  EXPECT_EQ(settings->bulletins[0].titles[4]->size(), 30u);
}

TEST(ComparableNameTest, CaseAndTrailingSpacesAside) {
  // Trailing spaces are dropped and leading ones kept, so a name typed with a space in front does
  // not compare equal to the same name without it.
  EXPECT_EQ(ComparableName("Co Sysop  "), "CO SYSOP");
  EXPECT_EQ(ComparableName("  lead"), "  LEAD");
  // The code page 437 letters with both cases are brought to the capital; others stay.
  EXPECT_EQ(ComparableName("\x82t\xE9"), "\x90T\xE9");
  // Eight letters whose capital has a code of its own in code page 437, for example 0x82 to 0x90
  // and 0xA4 to 0xA5. The two codes of a pair are not a fixed distance apart, so the ASCII rule of
  // subtracting 32 does not work for them.
  EXPECT_EQ(ComparableName("\x87\x81\x82\x84\x86\x91\x94\xA4"), "\x80\x9A\x90\x8E\x8F\x92\x99\xA5");
  // Capitals map to themselves, so converting a name that was already converted changes nothing.
  EXPECT_EQ(ComparableName("\x80\x9A\x90\x8E\x8F\x92\x99\xA5"), "\x80\x9A\x90\x8E\x8F\x92\x99\xA5");
  EXPECT_EQ(ComparableName("\x83\x85\xA0\xE1"), "\x83\x85\xA0\xE1");  // â à á ß: one case only
}

// A missing file is a success, not an error; `present` is what tells it from a file that was read.
TEST(LoadSettingsTest, NoFileIsNoSettings) {
  ScratchDirectory scratch;
  Result<Settings> settings = LoadSettings();
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->present);
  // keep_days stays unset instead of taking a default number, so a caller has to check it before
  // reading the value.
  EXPECT_FALSE(settings->keep_days);
}

TEST(LoadSettingsTest, NameFoundWithoutRegardToCaseAndNamedAsFound) {
  ScratchDirectory scratch;
  // The value 0 is out of range on purpose: the error it causes begins with the file's name, which
  // is how the test learns the spelling under which the file was found.
  WriteBytes(scratch.File("QUILBEX.TOML"), "keep_days = 0\n");
  Result<Settings> loaded = LoadSettings();
  ASSERT_FALSE(loaded);
  // Named as the directory spells it where the POSIX side matches the name; on Windows
  // the file system matches it, and the name stays as asked.
  EXPECT_TRUE(loaded.error().reason.rfind("QUILBEX.TOML:1:13: ", 0) == 0 ||
              loaded.error().reason.rfind("quilbex.toml:1:13: ", 0) == 0)
      << loaded.error().reason;
}

TEST(LoadSettingsTest, AnOversizedFileIsRefusedUnread) {
  ScratchDirectory scratch;
  // One byte over the limit, and all of it '#', a single TOML comment. The text has no mistake of
  // its own, so the size is what gets it refused.
  WriteBytes(scratch.File("quilbex.toml"), std::string(kMaxSettingsBytes + 1, '#'));
  Result<Settings> loaded = LoadSettings();
  ASSERT_FALSE(loaded);
  // 1048577 is kMaxSettingsBytes + 1, which puts the limit at 1048576 bytes; raising the constant
  // means changing this text as well.
  EXPECT_NE(loaded.error().reason.find("has 1048577 bytes"), std::string::npos) << loaded.error().reason;
}

}  // namespace
}  // namespace quilbex::settings
