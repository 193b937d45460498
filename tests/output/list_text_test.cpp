// Tests of the list lines and the list texts, byte for byte.
#include "output/list_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/text_file.h"
#include "board/board_writer.h"
#include "lists/ranking.h"
#include "output/color_sequence.h"
#include "output/header_box.h"
#include "output/message_converter.h"
#include "support/board_files.h"
#include "support/platform.h"
#include "support/rank_tables.h"
#include "support/result_value.h"
#include "support/temp_dir.h"

namespace quilbex::output {
namespace {

using lists::RankEntry;
using lists::RankValue;
using testing::ScratchDirectory;

std::string Colour(std::uint8_t attribute) {
  std::string out;
  WriteColorSequence(out, attribute);
  return out;
}

// The line of rank `rank` of list k as its list writes it: coloured rank, name (as
// ShownName shows it), dot leader and value, ending in CR LF.
std::string Line(int rank, int k, const RankEntry& entry, std::string_view name,
                 const config::ConfigRecord& config = config::CreateDefaultConfig()) {
  // A list of a single row is built by hand, so the line can be tested without ranking a board.
  // Only the value of the entry is used; its record number does not reach the text.
  ListRows list;
  list.sub_bulletin = k;
  ListRow& row = list.rows.emplace_back();
  row.rank = rank;
  row.name = ShownName(name);
  // The row carries the value twice: as the fraction and as the text that WriteRankValue makes of
  // it for list k.
  row.value = entry.value;
  WriteRankValue(row.value_text, k, entry.value);
  // The list is its header box, its lines and a reset of the colours.
  std::string box;
  WriteHeaderBox(box, config, k);
  const std::string composed = ComposeList(config, list);
  const std::string_view kReset = "\x1b[0m";
  // The box is checked at the front and the reset at the end before both are cut off, so what is
  // returned is just the one line with its CR LF.
  EXPECT_EQ(composed.compare(0, box.size(), box), 0);
  EXPECT_TRUE(composed.ends_with(kReset));
  return composed.substr(box.size(), composed.size() - box.size() - kReset.size());
}

// The 92 bytes are four colour sequences of 10, the rank's 4, the name's 5, 35 dots, a space with
// 1234K for 6, and CR LF for 2.
TEST(ListLineTest, WorkedExampleOf92Bytes) {
  const std::string expected =
      "\x1b[0;32;40m" " 1" ". "
      "\x1b[1;32;40m" "SYSOP"
      "\x1b[1;30;40m" + std::string(35, '.') +
      "\x1b[1;37;40m" " 1234K" "\r\n";
  std::string line = Line(1, 1, {{1234, 1}, 1}, "SYSOP");
  EXPECT_EQ(line, expected);
  EXPECT_EQ(line.size(), 92u);
}

// Lists 1 and 2 add a K, lists 3 and 4 write the bare number, and list 5 writes the fraction with
// two decimals, a half rounded up: 1/8 = 0.125 gives 0.13 and 199/200 = 0.995 gives 1.00. 29/200
// guards against rounding through a double, since 0.145 has no exact binary form and the nearest
// double lies just below the half.
TEST(ListLineTest, ValuesInTheFormatOfEachList) {
  struct Case {
    int k;
    RankValue value;
    const char* written;
  };
  const Case cases[] = {
      {1, {1234, 1}, "1234K"},      {2, {2147483647, 1}, "2147483647K"},
      {3, {65535, 1}, "65535"},     {4, {7, 1}, "7"},
      {1, {0, 1}, "0K"},            {3, {0, 1}, "0"},
      {5, {0, 1}, "0.00"},          {5, {1, 8}, "0.13"},
      {5, {29, 200}, "0.15"},       {5, {2, 3}, "0.67"},
      {5, {10, 4}, "2.50"},         {5, {65535, 1}, "65535.00"},
      {5, {7, 2}, "3.50"},          {5, {1, 65535}, "0.00"},
      {5, {1, 200}, "0.01"},        {5, {199, 200}, "1.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string out;
    WriteRankValue(out, c.k, c.value);
    EXPECT_EQ(out, c.written);
  }
}

// Name and dots together take 40 columns: SYSOP leaves 35 dots, and a name cut to 36 leaves 4, so
// a leader remains even for the longest name. The width is counted on the name as shown, after
// cutting and after control bytes become question marks. The name with a NUL is built with its
// length, 7, because a plain C string would end at the NUL.
TEST(ListLineTest, NameAndDotsFillFortyColumns) {
  const std::string point = Colour(8), score = Colour(15);
  struct Case {
    std::string name;
    std::string shown;
    std::size_t dots;
  };
  const Case cases[] = {
      {"", "", 40},
      {"SYSOP", "SYSOP", 35},
      {std::string(36, 'N'), std::string(36, 'N'), 4},
      // A damaged length byte: the name is cut to Renegade's 36 characters.
      {std::string(37, 'N'), std::string(36, 'N'), 4},
      {std::string(45, 'N'), std::string(36, 'N'), 4},
      // Control bytes show as "?", one each.
      {std::string("A\0B\aC\nD", 7), "A?B?C?D", 33},
  };
  // The size stands for the name in the trace, as some names hold control bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    std::string line = Line(3, 4, {{12, 1}, 5}, c.name);
    // The colour of the dots is written even when no dot follows.
    std::string expected_middle = Colour(10) + c.shown + point + std::string(c.dots, '.') + score;
    EXPECT_NE(line.find(expected_middle), std::string::npos);
    // The whole line is compared too, so nothing may stand before the rank's colour or after the
    // value. Colours 2, 10, 8 and 15 are those of the default configuration that Line falls back
    // on.
    EXPECT_EQ(line, Colour(2) + " 3. " + expected_middle + " 12\r\n");
  }
}

// Ranks are right-aligned in two columns, and a rank of three digits is written in full and makes
// its field one column wider.
TEST(ListLineTest, RankAlignment) {
  struct Case {
    int rank;
    const char* written;
  };
  for (Case c : {Case{1, " 1. "}, Case{9, " 9. "}, Case{10, "10. "}, Case{99, "99. "},
                 Case{100, "100. "}, Case{255, "255. "}}) {
    SCOPED_TRACE(c.rank);
    std::string line = Line(c.rank, 3, {{5, 1}, 2}, "X");
    // The comparison starts behind the colour sequence of the rank, which comes first on the line.
    EXPECT_EQ(line.substr(Colour(2).size(), std::string(c.written).size()), c.written);
  }
}

// The four colours differ from one another and from the defaults, so a swapped or ignored setting
// changes the bytes. Colour 0 still has to be written as a full sequence.
TEST(ListLineTest, UsesTheConfiguredColours) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.RankColor = 0x1F;
  config.NameColor = 0x80;
  config.PointColor = 0;
  config.ScoreColor = 0x71;
  EXPECT_EQ(Line(2, 5, {{7, 2}, 9}, "AB", config),
            Colour(0x1F) + " 2. " + Colour(0x80) + "AB" + Colour(0) + std::string(38, '.') +
                Colour(0x71) + " 3.50\r\n");
}

// Expected boxes come from WriteHeaderBox itself, so the tests below check where the box stands in
// a list and not its own bytes.
std::string Box(const config::ConfigRecord& config, int k) {
  std::string out;
  WriteHeaderBox(out, config, k);
  return out;
}

class ComposeListsTest : public ::testing::Test {
 protected:
  // The directories end in a backslash because file names are joined straight on to them, as in
  // DATA\USERS.DAT.
  host::HostDirectories Directories() {
    host::HostDirectories directories;
    directories.DataDirectory.Assign("DATA\\");
    directories.BulletinDirectory.Assign("BULLETIN\\");
    return directories;
  }

  // Ranks the test board and composes its five lists, A to E, as raw list bytes.
  std::vector<std::string> ListBytes(const config::ConfigRecord& config) {
    // The tables count from 0 and the lists from 1, so list k is ranked in tables[k - 1].
    const lists::RankTables tables =
        testing::ValueOf(testing::RankBoardUsers(config, Directories()));
    std::vector<std::string> lists;
    for (int k = 1; k <= config::kSubBulletinCount; ++k) {
      lists.push_back(ComposeList(config, k, tables[static_cast<std::size_t>(k - 1)]));
    }
    return lists;
  }

  // GoogleTest makes a new fixture for each test, so each one gets a scratch directory of its own.
  ScratchDirectory scratch_;
};

// Ranks without a user are filled up to the list length with the name <Nobody> and a zero in the
// format of the list. The name has 8 characters, hence the 32 dots.
TEST_F(ComposeListsTest, BoardOfOnlyTemplateAndSysopListsNobody) {
  testing::WriteTestBoard({});
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength = {3, 3, 3, 3, 3};
  std::vector<std::string> lists = ListBytes(config);
  const char* values[] = {"0K", "0K", "0", "0", "0.00"};
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    std::string expected = Box(config, k);
    for (int r = 1; r <= 3; ++r) {
      expected += Colour(2) + " " + std::to_string(r) + ". " + Colour(10) + "<Nobody>" +
                  Colour(8) + std::string(32, '.') + Colour(15) + " " + values[k - 1] + "\r\n";
    }
    expected += "\x1b[0m";
    EXPECT_EQ(lists[static_cast<std::size_t>(k - 1)], expected);
  }
}

// The board has a user with points in it, so the empty lists come from the length 0 and not from a
// lack of users.
TEST_F(ComposeListsTest, ListLengthZeroIsTheBoxAndTheReset) {
  testing::WriteTestBoard({{"A", 5, 5, 5, 5, 0}});
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength = {0, 0, 0, 0, 0};
  config.HeaderStyleNumber = 2;
  std::vector<std::string> lists = ListBytes(config);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const std::string& list = lists[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(list, Box(config, k) + "\x1b[0m");
    // The last 7 bytes are the LF CR LF that ends the box in header style 2, and the 4 bytes of
    // the reset.
    EXPECT_EQ(list.substr(list.size() - 7), "\n\r\n\x1b[0m");
  }
}

// The added users get records 2 to 5 in the order given. GONE has the highest numbers but is
// deleted and appears nowhere, while the locked-out user is ranked. List 5 divides the fourth
// number by the third, so FIRST is 1/2. In list 2 the remaining users have 0, which earns no rank,
// and its one line shows <Nobody>.
TEST_F(ComposeListsTest, ListsCarryNamesAsStoredAndRanksInOrder) {
  // The length 11 is given so that the NUL becomes part of the name.
  std::string odd_name("NUL\0BEL\a\nLF", 11);
  std::string damaged(45, 'D');  // runs on past the 36-character field
  testing::WriteTestBoard({
      {"FIRST", 100, 0, 2, 1, 0},
      {odd_name, 300, 0, 200, 29, 0},
      {"GONE", 900, 900, 900, 900, board::kDeleted},
      {damaged, 200, 0, 8, 1, board::kLockedOut},
  });
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength = {4, 1, 2, 3, 3};
  std::vector<std::string> lists = ListBytes(config);

  // Names go in as stored, since Line passes them through ShownName, and the test's own
  // configuration is used for box and colours.
  auto line = [&](int r, int k, std::int64_t numerator, std::int64_t denominator,
                  std::uint32_t record, std::string_view name) {
    return Line(r, k, {{numerator, denominator}, record}, name, config);
  };
  EXPECT_EQ(lists[0],
            Box(config, 1) + line(1, 1, 300, 1, 3, odd_name) + line(2, 1, 200, 1, 5, damaged) +
                line(3, 1, 100, 1, 2, "FIRST") + line(4, 1, 0, 1, 0, "<Nobody>") + "\x1b[0m");
  EXPECT_EQ(lists[1], Box(config, 2) + line(1, 2, 0, 1, 0, "<Nobody>") + "\x1b[0m");
  // 1/2 is the best ratio, then 29/200 = 0.145 (written 0.15), then 1/8 = 0.125 (0.13).
  EXPECT_EQ(lists[4],
            Box(config, 5) + line(1, 5, 1, 2, 2, "FIRST") + line(2, 5, 29, 200, 3, odd_name) +
                line(3, 5, 1, 8, 5, damaged) + "\x1b[0m");
  EXPECT_NE(lists[4].find(" 0.15\r\n"), std::string::npos);
}

// The directory is made but the file is not, so the failure is about USERS.DAT itself. The reason
// must name the path as configured, the path it resolves to on this system, and the system's own
// message.
TEST_F(ComposeListsTest, MissingUserFileRanksNothingAndNamesThePaths) {
  std::filesystem::create_directories("DATA");
  Result<lists::RankTables> outcome =
      testing::RankBoardUsers(testing::TestBoardConfig(), Directories());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_NE(outcome.error().reason.find("DATA\\USERS.DAT (" + testing::Resolved("DATA/USERS.DAT") + ")"),
            std::string::npos)
      << outcome.error().reason;
  EXPECT_NE(outcome.error().reason.find(testing::kNoSuchFileReason), std::string::npos);
}

TEST_F(ComposeListsTest, EachTextIsItsListReadAsLines) {
  testing::WriteTestBoard({{std::string(250, 'W'), 5, 5, 5, 5, 0},
                           {"CR\rAND\x1A" "EOF", 4, 4, 4, 4, 0}});
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength = {2, 2, 2, 2, 2};
  Result<lists::RankTables> ranked = testing::RankBoardUsers(config, Directories());
  ASSERT_TRUE(ranked) << ranked.error().reason;
  const lists::RankTables& tables = *ranked;
  // ComposeLists must give the same as composing each list alone and copying it with
  // AppendTextLines.
  ListTexts texts = ComposeLists(config, tables);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    std::string expected;
    AppendTextLines(expected, ComposeList(config, k, tables[static_cast<std::size_t>(k - 1)]));
    EXPECT_EQ(texts[static_cast<std::size_t>(k - 1)], expected);
    // The long name is cut to 36 characters; the CR and the 0x1A in the second name show
    // as "?": neither ends a line or the text.
    EXPECT_EQ(expected.find('\x1A'), std::string::npos);
    EXPECT_NE(expected.find("CR?AND?EOF"), std::string::npos);
    // The reset that ends a list has no line end of its own; copying gives it one, so the text
    // ends in 4 + 2 bytes.
    EXPECT_EQ(expected.substr(expected.size() - 6), "\x1b[0m\r\n");
    // The ESC right after the 36th W is the start of the dots' colour, which shows that the name
    // stops there.
    EXPECT_NE(expected.find(std::string(36, 'W') + "\x1b"), std::string::npos);
    EXPECT_EQ(expected.find(std::string(37, 'W')), std::string::npos);
  }
}

// A CR ends a line, together with one LF directly after it, and any other LF is kept as data. A
// line end or a 0x1A at the end of the text opens no further line, but a text with nothing in it
// still gives one empty line. Of a line over 255 bytes the rest is dropped up to its CR: 260 x's
// become 255, and y starts the next line.
TEST(AppendTextLinesTest, CopiesLineByLine) {
  const std::string kReset = "\x1b[0m";
  struct Case {
    const char* name;
    std::string text;
    std::string copied;
  };
  const Case cases[] = {
      {"zero bytes add one empty line", "", "\r\n"},
      {"list end gets a line of its own", "a\r\n" + kReset, "a\r\n" + kReset + "\r\n"},
      {"a lone LF is data", "a\nb\r\n", "a\nb\r\n"},
      {"LF after the CR is the line end", "a\r\n\nb", "a\r\n\nb\r\n"},
      {"a lone CR ends a line", "a\rb", "a\r\nb\r\n"},
      {"CR CR LF is two lines", "a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"0x1A ends the text", "a\r\n\x1A" "b", "a\r\n"},
      {"0x1A at once is one empty line", "\x1A" "b", "\r\n"},
      {"0x1A after a CR", "a\r\x1A\r\nb", "a\r\n"},
      {"long line cut to 255", std::string(260, 'x') + "\r\ny", std::string(255, 'x') + "\r\ny\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text already in the output must stay as it is, since the function appends.
    std::string out = "head";
    AppendTextLines(out, c.text);
    EXPECT_EQ(out, "head" + c.copied);
  }
}

// The list texts are made without a line reader; on any bytes they must give what one
// gives: one line per ReadLine, each ended by CR LF, until the reader is at its end. The
// .MSG lines made on the way are the copy converted as a whole.
TEST(AppendTextLinesTest, GivesWhatTheLineReaderGivesOnAnyBytes) {
  // The seed is fixed, so a failing round comes again on the next run. The upper 16 bits are used
  // because the low bits of such a generator repeat after short periods.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const char alphabet[] = {'\r', '\n', '\x1A', 'a', 'b', '\x1b', '\0', '\xFF', '[', '2', 'J'};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Sizes run from 0 to 39, and up to 899 in every tenth round. Both this and the rare line ends
    // are needed for long lines, which makes every thirtieth round the likely one to pass 255
    // bytes.
    std::size_t size = next() % (round % 10 == 0 ? 900 : 40);
    // Some rounds have few line ends, so that lines longer than 255 bytes occur.
    std::uint32_t plain_per_special = round % 3 == 0 ? 400 : 3;
    for (std::size_t i = 0; i < size; ++i) {
      // On average one byte in 4, or one in 401 in the plain rounds, is drawn from the alphabet.
      // It holds the pieces of a clear-screen sequence, so whole and broken sequences can both
      // arise.
      text += next() % (plain_per_special + 1) == 0 ? alphabet[next() % sizeof alphabet] : 'x';
    }
    std::string expected;
    base::TextReader reader(text);
    // The body runs before AtEnd is asked, so that an empty text still gives its one empty line.
    do {
      expected += reader.ReadLine();
      expected += "\r\n";
    } while (!reader.AtEnd());
    std::string out;
    AppendTextLines(out, text);
    ASSERT_EQ(out, expected) << ::testing::PrintToString(text);
    std::string copied;
    std::string message;
    // Asking for the message as well must not change the copied bytes, so they are compared a
    // second time.
    AppendTextLines(copied, text, &message);
    ASSERT_EQ(copied, expected) << ::testing::PrintToString(text);
    ASSERT_EQ(message, ConvertToMessageText(copied)) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace quilbex::output
