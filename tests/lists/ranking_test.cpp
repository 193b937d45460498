// Tests of the top-N ranking: tie rules, list lengths, the exact post/call ratio, and the
// one pass over USERS.DAT that ranks all five statistics.
#include "lists/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "board/board_writer.h"
#include "support/board_files.h"
#include "support/rank_tables.h"
#include "support/result_value.h"
#include "support/temp_dir.h"

namespace quilbex::lists {
namespace {

using testing::InsertRanked;
using testing::ScratchDirectory;

// (value, record number) of ranks 1..N.
using Ranks = std::vector<std::pair<std::int64_t, std::uint32_t>>;

// Reads ranks 1 to list_length back as plain pairs, so that whole lists can be compared in one
// EXPECT_EQ. An empty rank comes out as {0, 0}, which works only while an empty entry has a
// non-zero denominator, because the division below runs for it too.
Ranks RanksOf(const RankTable& table, int list_length) {
  Ranks ranks;
  for (int r = 1; r <= list_length; ++r) {
    const RankEntry& entry = table.Rank(r);
    // The division drops the fraction: a ratio of 1/2 reads as 0 and 7/2 as 3. Two ratios with the
    // same whole part are told apart here only by their record numbers.
    ranks.emplace_back(entry.value.numerator / entry.value.denominator, entry.record_number);
  }
  return ranks;
}

// Offers the values as records 2, 3, 4, ...
RankTable RankValues(const std::vector<std::int64_t>& values, int list_length) {
  RankTable table;
  // The numbering matches the boards written further down, where users[i] is record i + 2. Record
  // number 0 is what an empty rank shows.
  std::uint32_t record_number = 2;
  // A plain count is offered as a fraction over 1, so it is compared by the same rule as the
  // post/call ratio.
  for (std::int64_t value : values) InsertRanked(table, list_length, {value, 1}, record_number++);
  return table;
}

TEST(InsertRankedTest, TieRulesAndListLengths) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> values;
    int list_length;
    Ranks expected;
  };
  // For {4, 6, 4, 6} the sixes are records 3 and 5 and the fours 2 and 4, so equal values stay in
  // the order offered. For {3, 2, 1, 5} the list is full when record 5 arrives: it takes rank 1,
  // the others move down and record 4 with value 1 drops out. A newcomer must beat the last rank,
  // not just equal it, to enter a full list.
  const Case cases[] = {
      {"one poster", {5}, 3, {{5, 2}, {0, 0}, {0, 0}}},
      {"equal to the last rank stays out", {7, 9, 7}, 2, {{9, 3}, {7, 2}}},
      {"ties keep file order", {4, 6, 4, 6}, 4, {{6, 3}, {6, 5}, {4, 2}, {4, 4}}},
      {"higher pushes the last rank out", {3, 2, 1, 5}, 3, {{5, 5}, {3, 2}, {2, 3}}},
      {"zero never enters", {0, 0, 1}, 2, {{1, 4}, {0, 0}}},
      {"negative never enters", {-100, -1, -100}, 2, {{0, 0}, {0, 0}}},
      {"list length 0 takes nobody", {10, 20}, 0, {}},
      {"list length 1", {2, 8, 8, 3}, 1, {{8, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RankTable table = RankValues(c.values, c.list_length);
    EXPECT_EQ(RanksOf(table, c.list_length), c.expected);
    // Ranks above N are never touched.
    for (int r = c.list_length + 1; r <= kMaxListLength; ++r) ASSERT_TRUE(table.Rank(r).IsEmpty());
  }
}

TEST(InsertRankedTest, ListLength255With300UsersKeepsTheHighestInOrder) {
  // Many ties, so that the cut at rank 255 falls inside a run of equal values.
  std::vector<std::int64_t> values;
  // 37 and 40 share no factor, so 40 consecutive values of i give 1 to 40 once each, starting 1,
  // 38, 35, 32.
  for (int i = 0; i < 300; ++i) values.push_back(1 + (i * 37) % 40);
  RankTable table = RankValues(values, 255);

  std::vector<std::pair<std::int64_t, std::uint32_t>> expected;
  for (std::uint32_t i = 0; i < values.size(); ++i) expected.emplace_back(values[i], i + 2);
  // The comparison looks at the value alone and the sort is stable, so equal values stay in record
  // order, the tie rule InsertRanked has to follow. A plain std::sort could leave ties in another
  // order.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  expected.resize(255);
  EXPECT_EQ(RanksOf(table, 255), expected);
}

// 1/2 and 2/4 must tie, while 65533/65534 and 65534/65535, only about 2.3e-10 apart, must not.
// Cross-multiplied, the latter give 65533 * 65535 = 4294705155 against 65534 * 65534 = 4294705156,
// a difference of one, and both products are beyond the signed 32-bit range.
TEST(RankValueTest, PostCallRatioIsTheExactFraction) {
  auto ratio = [](std::uint16_t posts, std::uint16_t calls) {
    host::UserRecord user;
    user.Posts = posts;
    user.Calls = calls;
    return StatisticValue(5, user);
  };
  const RankValue half = ratio(1, 2), two_quarters = ratio(2, 4);
  EXPECT_FALSE(half < two_quarters);
  EXPECT_FALSE(two_quarters < half);
  // Neighbouring fractions of the largest counts still differ.
  EXPECT_TRUE(ratio(65533, 65534) < ratio(65534, 65535));
  EXPECT_TRUE(ratio(1, 65535) < ratio(1, 65534));
  EXPECT_TRUE(ratio(65534, 1) < ratio(65535, 1));
  // Posts without calls give no ratio.
  EXPECT_FALSE(RankValue{} < ratio(3, 0));

  RankTable table;
  // Record 2 has posts but no calls, so it must not take a rank even in an empty list. Record 3
  // then gets rank 1, and record 4 with an equal ratio goes behind it.
  InsertRanked(table, 3, ratio(3, 0), 2);
  InsertRanked(table, 3, half, 3);
  InsertRanked(table, 3, two_quarters, 4);
  EXPECT_EQ(table.Rank(1).record_number, 3u);
  EXPECT_EQ(table.Rank(2).record_number, 4u);
  EXPECT_TRUE(table.Rank(3).IsEmpty());
}

TEST(RankValueTest, EachSubBulletinTakesItsStatistic) {
  host::UserRecord user;
  user.UploadK = -7;
  user.DownloadK = 2000000000;
  user.Posts = 65535;
  user.Calls = 3;
  // The negative number comes through unchanged; leaving such a user out is the work of
  // InsertRanked, not of StatisticValue.
  EXPECT_EQ(StatisticValue(1, user).numerator, -7);
  EXPECT_EQ(StatisticValue(2, user).numerator, 2000000000);
  EXPECT_EQ(StatisticValue(3, user).numerator, 65535);
  EXPECT_EQ(StatisticValue(4, user).numerator, 3);
  EXPECT_EQ(StatisticValue(5, user).numerator, 65535);
  EXPECT_EQ(StatisticValue(5, user).denominator, 3);
}

class RankUsersTest : public ::testing::Test {
 protected:
  // The board has to be on disk before this is called, since it ranks what the user file then
  // holds. The open is checked with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function
  // that returns a value.
  RankTables Rank(const config::ConfigRecord& config) {
    host::HostDirectories directories;
    directories.DataDirectory.Assign("DATA\\");
    host::UserFile file;
    EXPECT_TRUE(file.Open(directories));
    return testing::ValueOf(RankUsers(file, config));
  }

  ScratchDirectory scratch_;
};

// Ranks the users one statistic at a time, the slow and obvious way.
Ranks ReferenceRanks(const std::vector<board::BoardUser>& users, int k, int list_length) {
  std::vector<std::pair<RankValue, std::uint32_t>> candidates;
  for (std::uint32_t i = 0; i < users.size(); ++i) {
    const board::BoardUser& u = users[i];
    // A deleted user is skipped but still counted by i, so the record numbers of the users after
    // it stay right.
    if (u.status & board::kDeleted) continue;
    host::UserRecord user;
    user.UploadK = u.upload_k;
    user.DownloadK = u.download_k;
    user.Calls = u.calls;
    user.Posts = u.posts;
    // StatisticValue and the comparison of RankValue are shared with the code under test. This
    // reference therefore checks who is listed and in what order; the values themselves are
    // checked by the RankValueTest cases.
    RankValue value = StatisticValue(k, user);
    if (RankValue{} < value) candidates.emplace_back(value, i + 2);
  }
  // The operands are swapped to sort the highest value first with operator< alone.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return b.first < a.first; });
  Ranks ranks;
  // A list with too few candidates is filled up with {0, 0}, the form in which RanksOf returns an
  // empty rank.
  for (int r = 0; r < list_length; ++r) {
    if (r < static_cast<int>(candidates.size())) {
      const auto& [value, record] = candidates[static_cast<std::size_t>(r)];
      ranks.emplace_back(value.numerator / value.denominator, record);
    } else {
      ranks.emplace_back(0, 0);
    }
  }
  return ranks;
}

TEST_F(RankUsersTest, OnePassGivesEveryListItsOwnRanking) {
  std::vector<board::BoardUser> users;
  for (std::uint32_t i = 0; i < 400; ++i) users.push_back(board::DemoUser(i));
  // Ties and extremes the demo board may not hold.
  users.push_back({"TIE A", 100, 100, 7, 7, 0});
  users.push_back({"TIE B", 100, 100, 7, 7, 0});
  users.push_back({"ALL POSTS", -5, 0, 1, 65535, 0});
  testing::WriteTestBoard(users);

  // Five different lengths in one run would expose a list that used the length of another. The
  // second round gives all five the same length of 255.
  for (std::array<std::uint8_t, 5> lengths :
       {std::array<std::uint8_t, 5>{0, 1, 10, 255, 37}, {255, 255, 255, 255, 255}}) {
    config::ConfigRecord config = testing::TestBoardConfig();
    config.ListLength = lengths;
    RankTables tables = Rank(config);
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE("sub-bulletin " + std::to_string(k) + ", N " +
                   std::to_string(lengths[k - 1]));
      int n = lengths[k - 1];
      EXPECT_EQ(RanksOf(tables[k - 1], n), ReferenceRanks(users, k, n));
    }
  }
}

TEST_F(RankUsersTest, DeletedUsersAreLeftOutLockedOutUsersStay) {
  // These are records 2 to 5. The deleted users have the highest counts, so either of them would
  // show up at rank 1 if it were let in.
  testing::WriteTestBoard({
      {"DELETED", 900, 900, 900, 900, board::kDeleted},
      {"LOCKED OUT", 500, 500, 500, 500, board::kLockedOut},
      {"BOTH", 800, 800, 800, 800, board::kDeleted | board::kLockedOut},
      {"PLAIN", 100, 100, 100, 100, 0},
  });
  RankTables tables = Rank(testing::TestBoardConfig());
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const RankTable& table = tables[k - 1];
    if (k == 5) {
      // Every ratio is 1: file order.
      EXPECT_EQ(table.Rank(1).record_number, 3u);
      EXPECT_EQ(table.Rank(2).record_number, 5u);
    } else {
      EXPECT_EQ(RanksOf(table, 3), (Ranks{{500, 3}, {100, 5}, {0, 0}}));
    }
  }
}

TEST_F(RankUsersTest, BoardOfOnlyTemplateAndSysopRanksNobody) {
  testing::WriteTestBoard({});
  RankTables tables = Rank(testing::TestBoardConfig());
  for (const RankTable& table : tables) {
    for (const RankEntry& entry : table.entries) EXPECT_TRUE(entry.IsEmpty());
  }
}

TEST_F(RankUsersTest, TrailingPartialRecordIsNotRanked) {
  testing::WriteTestBoard({{"WHOLE", 10, 10, 10, 10, 0}});
  // The cut-off record has higher counts than the whole one and would take rank 1 in the first
  // four lists. Its ratio of 99/99 only ties with 10/10, so in the fifth list it would show at
  // rank 2.
  std::string partial = board::EncodeUserRecord({"PARTIAL", 99, 99, 99, 99, 0}).substr(0, 1500);
  testing::WriteBytes(testing::kTestUserFile,
                      testing::ReadBytes(testing::kTestUserFile) + partial);
  RankTables tables = Rank(testing::TestBoardConfig());
  for (const RankTable& table : tables) {
    EXPECT_EQ(table.Rank(1).record_number, 2u);
    EXPECT_TRUE(table.Rank(2).IsEmpty());
  }
}

TEST_F(RankUsersTest, MoreThan32768RecordsAreRankedInFull) {
  // This test writes the user file record by record instead of through WriteTestBoard, so it has
  // to create the directory itself.
  std::filesystem::create_directories("DATA");
  board::UserFileWriter writer;
  ASSERT_TRUE(writer.Open(testing::kTestUserFile));
  const std::uint32_t last_record = 40000;
  for (std::uint32_t n = 2; n <= last_record; ++n) {
    // Record 32768 and the last record hold the best values; all others are small.
    std::int32_t value = n == last_record ? 1000 : n == 32768 ? 900 : 1 + static_cast<std::int32_t>(n % 50);
    writer.Append({"U", value, value, static_cast<std::uint16_t>(value),
                   static_cast<std::uint16_t>(value), 0});
  }
  ASSERT_TRUE(writer.Close());
  RankTables tables = Rank(testing::TestBoardConfig());
  // The fifth list is left out: each user has as many posts as calls, so all ratios are 1 and file
  // order alone would decide.
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(tables[k - 1].Rank(1).record_number, last_record);
    EXPECT_EQ(tables[k - 1].Rank(2).record_number, 32768u);
  }
}

// A large file is ranked by several threads at once: ties across the blocks the threads
// took, and each listed name, come out as one pass in file order would leave them.
TEST_F(RankUsersTest, ThreadsRankingAtOnceGiveTheOnePassTablesAndNames) {
  std::vector<board::BoardUser> users;
  for (std::uint32_t i = 0; i < 24000; ++i) {
    // Few distinct values, so most ranks tie with users of other ranges.
    std::int32_t value = static_cast<std::int32_t>(i * 7919 % 13);
    users.push_back({"USER " + std::to_string(i), value, value % 5, value % 3 + 1, value, 0});
  }
  testing::WriteTestBoard(users);
  // Without this check, a larger block or a larger minimum share could leave the file to fewer
  // threads, and the test would still pass while covering less.
  ASSERT_GT(users.size(),
            8u * kMinBlocksPerRange * host::UserFileReader::RecordsPerBlock(host::kEarlyLayout))
      << "enough blocks for every thread there may be";
  for (std::uint8_t length : {std::uint8_t{3}, std::uint8_t{255}}) {
    config::ConfigRecord config = testing::TestBoardConfig();
    config.ListLength.fill(length);
    RankTables tables = Rank(config);
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE("sub-bulletin " + std::to_string(k) + ", N " + std::to_string(length));
      EXPECT_EQ(RanksOf(tables[k - 1], length), ReferenceRanks(users, k, length));
      for (int rank = 1; rank <= length; ++rank) {
        const RankEntry& entry = tables[k - 1].Rank(rank);
        // An empty rank has record number 0, and 0 - 2 in unsigned arithmetic would index far
        // outside users.
        if (entry.IsEmpty()) continue;
        ASSERT_EQ(tables[k - 1].Name(rank), users[entry.record_number - 2].name);
      }
    }
  }
}

TEST(RankingThreadCountTest, OnePerUsableProcessorAndNeverMoreThanTheBlocksShare) {
  struct Case {
    const char* name;
    std::uint32_t blocks;
    unsigned processors;
    unsigned expected;
  };
  // 64 shares of blocks keep the file size from being the limit in the cases that are about
  // processors. In the last cases the blocks decide: 4 * kMinBlocksPerRange - 1 holds only three
  // full shares, so the result is 3.
  const std::uint32_t enough = 64 * kMinBlocksPerRange;
  const Case cases[] = {
      {"one processor", enough, 1, 1},
      {"two processors of many blocks", enough, 2, 2},
      {"more processors than the threads that pay", enough, 64, kMaxRankingThreads},
      {"no processor reported counts as one", enough, 0, 1},
      {"a small file has one", kMinBlocksPerRange - 1, 8, 1},
      {"no blocks at all", 0, 8, 1},
      {"each thread gets its share of blocks", 3 * kMinBlocksPerRange, 8, 3},
      {"just below a share for the fourth", 4 * kMinBlocksPerRange - 1, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RankingThreadCount(c.blocks, c.processors), c.expected);
  }
}

}  // namespace
}  // namespace quilbex::lists
