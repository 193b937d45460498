// The lists of boards of every Renegade generation: the same values give the same ranks
// and the same list bytes, and the 1.x boards' 32-bit and negative counts rank soundly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "lists/ranking.h"
#include "output/list_text.h"
#include "support/board_files.h"
#include "support/rank_tables.h"
#include "support/result_value.h"
#include "support/temp_dir.h"

namespace quilbex::lists {
namespace {

using board::BoardUser;
using testing::ScratchDirectory;

// Six is also the number of common users who can be listed (all but the deleted DELTA), so no
// common list is cut short, while the wide users push some of them off the end.
constexpr int kListLength = 6;

// Counts every generation holds: ties, zeros, negative transfers, a deleted and a
// locked-out user.
const std::vector<BoardUser> kCommonUsers = {
    // name       up K   down K  calls  posts  status
    {"ALPHA",      500,      0,    10,     5,  0},
    {"BRAVO",      500,  70000, 65535,     1,  0},
    {"CHARLIE",      0,     -5,     0,     7,  0},
    {"DELTA",    99999,  99999,   999,   999,  board::kDeleted},
    {"ECHO",         1,      1,     3,     1,  board::kLockedOut},
    {"FOXTROT",     -1,      0,     2,     4,  0},
    {"GOLF",         0,      1,    20,     5,  0},
};

// Counts only the signed 32-bit 1.x records hold.
const std::vector<BoardUser> kWideUsers = {
    {"HOTEL",               0,            0,      100000, 2147483647, 0},
    {"INDIA",               0,            0,          -3,         50, 0},
    {"JULIET",              0,            0,           7,         -9, 0},
    {"KILO",                0,            0,  2147483647, 2147483646, 0},
    {"LIMA",       2147483647, -2147483647 - 1,        0,          0, 0},
    // Both negative: a ratio taken as -8 / -4 would rank as 2.00.
    {"MIKE",                0,            0,          -4,         -8, 0},
};

// "NAME value" of each listed rank, A to E.
using Lists = std::vector<std::vector<std::string>>;

// DELTA is deleted and appears nowhere, though 99999K would lead list A; ECHO is locked out and
// still ranks. Zero and negative counts are left out, and ties keep record order, as ALPHA before
// BRAVO at 500K. In list E, BRAVO's 1 / 65535 shows as 0.00 but is above zero and stays, while
// CHARLIE has posts but no calls and so no ratio.
const Lists kCommonLists = {
    {"ALPHA 500K", "BRAVO 500K", "ECHO 1K"},
    {"BRAVO 70000K", "ECHO 1K", "GOLF 1K"},
    {"CHARLIE 7", "ALPHA 5", "GOLF 5", "FOXTROT 4", "BRAVO 1", "ECHO 1"},
    {"BRAVO 65535", "GOLF 20", "ALPHA 10", "ECHO 3", "FOXTROT 2"},
    {"FOXTROT 2.00", "ALPHA 0.50", "ECHO 0.33", "GOLF 0.25", "BRAVO 0.00"},
};

// HOTEL's ratio is 2147483647 / 100000, shown as 21474.84, and KILO's, just under one, rounds to
// 1.00. INDIA and MIKE have negative calls and get no ratio. The sixth rank cuts off FOXTROT's 4
// posts, ECHO's 3 calls and BRAVO's 0.00.
const Lists kWideLists = {
    {"LIMA 2147483647K", "ALPHA 500K", "BRAVO 500K", "ECHO 1K"},
    {"BRAVO 70000K", "ECHO 1K", "GOLF 1K"},
    {"HOTEL 2147483647", "KILO 2147483646", "INDIA 50", "CHARLIE 7", "ALPHA 5", "GOLF 5"},
    {"KILO 2147483647", "HOTEL 100000", "BRAVO 65535", "GOLF 20", "ALPHA 10", "JULIET 7"},
    {"HOTEL 21474.84", "FOXTROT 2.00", "KILO 1.00", "ALPHA 0.50", "ECHO 0.33", "GOLF 0.25"},
};

config::ConfigRecord ListConfig() {
  config::ConfigRecord config = testing::TestBoardConfig();
  for (auto& length : config.ListLength) length = kListLength;
  return config;
}

// Reads the board back through UserFile and turns each rank into text, so a wrong name, order or
// rounding shows up in one comparison.
Lists ListedValues(const config::ConfigRecord& config, const host::HostDirectories& directories) {
  host::UserFile file;
  EXPECT_TRUE(file.Open(directories));
  const RankTables tables = testing::ValueOf(RankUsers(file, config));
  // Sized up front, so a list without any ranks still compares as an empty one.
  Lists lists(config::kSubBulletinCount);
  // WriteRankValue takes the list number from 1, while the tables and the result are indexed from
  // 0.
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    for (int rank = 1; rank <= kListLength; ++rank) {
      const RankEntry& entry = tables[static_cast<std::size_t>(k - 1)].Rank(rank);
      // Ranks fill from the top, so the first empty one ends the list.
      if (entry.IsEmpty()) break;
      std::string line = tables[static_cast<std::size_t>(k - 1)].Name(rank) + " ";
      output::WriteRankValue(line, k, entry.value);
      lists[static_cast<std::size_t>(k - 1)].push_back(line);
    }
  }
  return lists;
}

TEST(BoardGenerationsTest, EveryLayoutRanksItsBoardAndWritesTheSameListBytes) {
  struct Case {
    // A reference, since the layout found is compared by address below; a copy held here would
    // never match.
    const host::BoardLayout& layout;
    std::size_t host_file_size;
    bool wide;  // signed 32-bit counts
  };
  const Case cases[] = {
      {host::kEarlyLayout, 7031, false},         {host::kY2Ka2Layout, 9473, false},
      {host::kRenegade110Layout, 11323, true},   {host::kRenegade119Layout, 11392, true},
      {host::kRenegade119Layout, 11473, true},
  };
  // The list files the first board of each kind wrote.
  std::vector<std::string> common_list_bytes, wide_list_bytes;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout.Generation) + ", " + std::to_string(c.host_file_size));
    ScratchDirectory scratch;
    std::vector<BoardUser> users = kCommonUsers;
    // The wide users go after the common ones, which keeps the common records in the same order
    // and their ties unchanged.
    if (c.wide) users.insert(users.end(), kWideUsers.begin(), kWideUsers.end());
    testing::WriteTestBoard(users, c.layout, c.host_file_size);
    config::ConfigRecord config = ListConfig();
    Result<host::HostDirectories> read = host::ReadHostConfig(config);
    ASSERT_TRUE(read) << read.error().reason;
    const host::HostDirectories& directories = *read;
    // Both sizes of the 1.19 host file must lead to the same layout object.
    ASSERT_EQ(directories.Layout, &c.layout);

    EXPECT_EQ(ListedValues(config, directories), c.wide ? kWideLists : kCommonLists);

    Result<RankTables> ranked = testing::RankBoardUsers(config, directories);
    ASSERT_TRUE(ranked) << ranked.error().reason;
    const RankTables& tables = *ranked;
    std::vector<std::string> list_bytes;
    for (const std::string& list : output::ComposeLists(config, tables)) list_bytes.push_back(list);
    // Boards with the wide users list other people, so their bytes are compared only among
    // themselves.
    std::vector<std::string>& first = c.wide ? wide_list_bytes : common_list_bytes;
    // The first board of each kind is compared with itself and only sets the reference; the boards
    // after it do the real check. The values of that first board are already held to the fixed
    // lists above.
    if (first.empty()) first = list_bytes;
    EXPECT_EQ(list_bytes, first) << "the same values give the same list bytes";
  }
}

}  // namespace
}  // namespace quilbex::lists
