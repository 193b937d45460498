// Tests of the period lists: each user ranked by the change since the baseline snapshot,
// in the same pass as the all-time lists, and the users the sysop keeps off every list.
#include "lists/period_ranking.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/board_writer.h"
#include "files/directories.h"
#include "support/platform.h"
#include "support/board_files.h"
#include "support/result_value.h"
#include "support/temp_dir.h"

namespace quilbex::lists {
namespace {

using board::BoardUser;
using namespace std::chrono;
using testing::ScratchDirectory;

const history::Day kBaselineDay{year{2026} / January / 4};

// Noon of `day`, local time, as a snapshot of no recorded time counts.
process::LocalInstant Noon(history::Day day) {
  return process::LocalInstantAt(year_month_day{day}, hours{12});
}

// (value as shown by its fraction, record number) of ranks 1..3.
using Ranks = std::vector<std::tuple<std::int64_t, std::int64_t, std::uint32_t>>;

Ranks Top3(const RankTable& table) {
  Ranks ranks;
  for (int r = 1; r <= 3; ++r) {
    const RankEntry& e = table.Rank(r);
    ranks.emplace_back(e.value.numerator, e.value.denominator, e.record_number);
  }
  return ranks;
}

// The record numbers at ranks 1..3 (0: an empty rank).
std::vector<std::uint32_t> Top3Records(const RankTable& table) {
  std::vector<std::uint32_t> records;
  for (int r = 1; r <= 3; ++r) records.push_back(table.Rank(r).record_number);
  return records;
}

// The test board's USERS.DAT ranked by `plan`, every list three long.
std::vector<RankTables> RankTestBoard(const RankingPlan& plan) {
  host::HostDirectories directories;
  directories.DataDirectory.Assign("DATA\\");
  host::UserFile file;
  EXPECT_TRUE(file.Open(directories));
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength = {3, 3, 3, 3, 3};
  return testing::ValueOf(RankUsers(file, config, plan));
}

struct PeriodCase {
  const char* name;
  std::vector<BoardUser> then;  // the baseline's board (name, up, down, calls, posts); empty: none
  std::vector<BoardUser> now;
  std::array<Ranks, 5> period;  // lists A..E of the change
};

// The change from a baseline, ranked in one pass with the all-time lists.
std::vector<RankTables> RankWithBaseline(const PeriodCase& c, const ExcludedUsers* excluded = nullptr) {
  testing::WriteTestBoard(c.now);
  history::SnapshotFile snapshot;
  RankingPlan plan;
  if (!c.then.empty()) {
    testing::WriteBytes("base.qhs", board::EncodeSnapshot(kBaselineDay, c.then));
    EXPECT_TRUE(snapshot.Open("base.qhs"));
    plan.spans = {{&snapshot}};
  } else {
    plan.spans = {CountedSpan{}};
  }
  plan.excluded = excluded;
  return RankTestBoard(plan);
}

const Ranks kNobody = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};

TEST(PeriodRankingTest, RanksTheChangeSinceTheBaseline) {
  const PeriodCase cases[] = {
      {"deltas over a baseline: the veteran drops below the newcomer",
       {{"VETERAN", 5000, 900, 400, 300, 0}, {"NEWCOMER", 10, 10, 1, 2, 0}},
       {{"VETERAN", 5010, 901, 401, 301, 0}, {"NEWCOMER", 60, 30, 9, 6, 0}},
       {Ranks{{50, 1, 3}, {10, 1, 2}, {0, 1, 0}}, Ranks{{20, 1, 3}, {1, 1, 2}, {0, 1, 0}},
        Ranks{{4, 1, 3}, {1, 1, 2}, {0, 1, 0}}, Ranks{{8, 1, 3}, {1, 1, 2}, {0, 1, 0}},
        // 1/1 and 4/8: the ratio of the changes, not of the totals (300/400 and 6/9).
        Ranks{{1, 1, 2}, {4, 8, 3}, {0, 1, 0}}}},
      {"a slot given to a new user counts from zero",
       {{"GONE USER", 900, 900, 900, 900, board::kDeleted}, {"STAYS", 1, 1, 1, 1, 0}},
       {{"NEW USER", 5, 6, 7, 8, 0}, {"STAYS", 2, 2, 2, 2, 0}},
       {Ranks{{5, 1, 2}, {1, 1, 3}, {0, 1, 0}}, Ranks{{6, 1, 2}, {1, 1, 3}, {0, 1, 0}},
        Ranks{{8, 1, 2}, {1, 1, 3}, {0, 1, 0}}, Ranks{{7, 1, 2}, {1, 1, 3}, {0, 1, 0}},
        Ranks{{8, 7, 2}, {1, 1, 3}, {0, 1, 0}}}},
      {"counters that went down count zero; the others still count",
       {{"RESET", 500, 500, 50, 50, 0}, {"CASE FIXED", 1, 1, 1, 1, 0}},
       {{"RESET", 3, 501, 1, 60, 0}, {"Case Fixed  ", 2, 1, 1, 1, 0}},
       {Ranks{{1, 1, 3}, {0, 1, 0}, {0, 1, 0}}, Ranks{{1, 1, 2}, {0, 1, 0}, {0, 1, 0}},
        Ranks{{10, 1, 2}, {0, 1, 0}, {0, 1, 0}}, kNobody,
        // No change of calls: no ratio, however many posts.
        kNobody}},
      {"a record beyond the baseline's counts from zero",
       {{"OLD", 1, 1, 1, 1, 0}},
       {{"OLD", 1, 1, 1, 1, 0}, {"LATER", 4, 4, 4, 4, 0}},
       {Ranks{{4, 1, 3}, {0, 1, 0}, {0, 1, 0}}, Ranks{{4, 1, 3}, {0, 1, 0}, {0, 1, 0}},
        Ranks{{4, 1, 3}, {0, 1, 0}, {0, 1, 0}}, Ranks{{4, 1, 3}, {0, 1, 0}, {0, 1, 0}},
        Ranks{{4, 4, 3}, {0, 1, 0}, {0, 1, 0}}}},
      {"no history: the change is everything",
       {},
       {{"ONE", 3, 2, 1, 2, 0}, {"TWO", 1, 2, 2, 4, 0}},
       {Ranks{{3, 1, 2}, {1, 1, 3}, {0, 1, 0}}, Ranks{{2, 1, 2}, {2, 1, 3}, {0, 1, 0}},
        Ranks{{4, 1, 3}, {2, 1, 2}, {0, 1, 0}}, Ranks{{2, 1, 3}, {1, 1, 2}, {0, 1, 0}},
        // 2/1 and 4/2 tie: record order.
        Ranks{{2, 1, 2}, {4, 2, 3}, {0, 1, 0}}}},
      {"ratio ties of the changes keep record order",
       {{"A", 0, 0, 10, 10, 0}, {"B", 0, 0, 0, 0, 0}, {"C", 0, 0, 5, 1, 0}},
       {{"A", 0, 0, 13, 16, 0}, {"B", 0, 0, 1, 2, 0}, {"C", 0, 0, 7, 2, 0}},
       {kNobody, kNobody, Ranks{{6, 1, 2}, {2, 1, 3}, {1, 1, 4}},
        Ranks{{3, 1, 2}, {2, 1, 4}, {1, 1, 3}},
        // A 6/3 and B 2/1 tie at 2.00 (the totals, 16/13 and 2/1, would not): A, record
        // 2, before B; C 1/2 last.
        Ranks{{6, 3, 2}, {2, 1, 3}, {1, 2, 4}}}},
  };
  ScratchDirectory scratch;
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RankTables> tables = RankWithBaseline(c);
    ASSERT_EQ(tables.size(), 1u);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE("list " + std::string(1, static_cast<char>('A' + k)));
      EXPECT_EQ(Top3(tables[0][static_cast<std::size_t>(k)]), c.period[static_cast<std::size_t>(k)]);
    }
  }
}

// Last week's or last month's lists: the change between two snapshots, each user counted
// only while the slot is still theirs.
TEST(PeriodRankingTest, TheChangeBetweenTwoSnapshots) {
  ScratchDirectory scratch;
  // (name, up, down, calls, posts): at the start, at the end, and now.
  testing::WriteBytes("start.qhs",
                      board::EncodeSnapshot(kBaselineDay, {{"STAYS", 0, 0, 10, 0, 0},
                                                           {"LEFT LATER", 0, 0, 10, 0, 0},
                                                           {"NEW IN WEEK", 0, 0, 0, 0, 0}}));
  testing::WriteBytes(
      "end.qhs", board::EncodeSnapshot(kBaselineDay + days{7}, {{"STAYS", 0, 0, 14, 0, 0},
                                                                {"LEFT LATER", 0, 0, 30, 0, 0},
                                                                {"JOINED", 0, 0, 2, 0, 0},
                                                                {"AFTER END", 0, 0, 0, 0, 0}}));
  testing::WriteTestBoard({{"STAYS", 0, 0, 99, 0, 0},
                           {"SOMEONE NEW", 0, 0, 50, 0, 0},
                           {"JOINED", 0, 0, 9, 0, 0},
                           {"AFTER END", 0, 0, 8, 0, 0},
                           {"LATEST", 0, 0, 7, 0, 0}});
  history::SnapshotFile start, end;
  ASSERT_TRUE(start.Open("start.qhs"));
  ASSERT_TRUE(end.Open("end.qhs"));
  RankingPlan plan;
  plan.spans = {{&start, &end}, {nullptr, &end}, {&start, nullptr, true}};
  const std::vector<RankTables> tables = RankTestBoard(plan);
  ASSERT_EQ(tables.size(), 3u);
  // STAYS 4; JOINED 2 (from zero: no record at the start); the slot of LEFT LATER went to
  // SOMEONE NEW after the end, AFTER END called only after it, LATEST has no record then.
  EXPECT_EQ(Top3(tables[0][3]), (Ranks{{4, 1, 2}, {2, 1, 4}, {0, 1, 0}}));
  // From zero to the end.
  EXPECT_EQ(Top3(tables[1][3]), (Ranks{{14, 1, 2}, {2, 1, 4}, {0, 1, 0}}));
  // A span that begins now counts nothing.
  EXPECT_EQ(Top3(tables[2][3]), kNobody);
}

// One night's snapshot opened once for each span that names it (the period, the night
// before's lists, the feed) counts alike in each; a file put at its name between the
// opens counts as its own.
TEST(PeriodRankingTest, OneSnapshotOpenedForSeveralSpansCountsAlikeInEach) {
  ScratchDirectory scratch;
  // (name, up, down, calls, posts).
  testing::WriteBytes(
      "night.qhs",
      board::EncodeSnapshot(kBaselineDay, {{"STAYS", 0, 0, 10, 0, 0}, {"QUIET", 0, 0, 10, 0, 0}}));
  testing::WriteTestBoard({{"STAYS", 0, 0, 14, 0, 0}, {"QUIET", 0, 0, 11, 0, 0}});
  history::SnapshotFile for_period, for_night_before, for_feed, replaced;
  ASSERT_TRUE(for_period.Open("night.qhs"));
  ASSERT_TRUE(for_night_before.Open("night.qhs"));
  ASSERT_TRUE(for_feed.Open("night.qhs"));
  // Windows keeps a file that is open from being replaced: there the case cannot arise.
  const bool replace = testing::CanReplaceOpenFiles();
  if (replace) {
    testing::WriteBytes("new.qhs",
                        board::EncodeSnapshot(kBaselineDay + days{1},
                                              {{"STAYS", 0, 0, 1, 0, 0}, {"QUIET", 0, 0, 9, 0, 0}}));
    std::filesystem::rename("new.qhs", "night.qhs");
    ASSERT_TRUE(replaced.Open("night.qhs"));
  }
  RankingPlan plan;
  plan.spans = {{&for_period}, {nullptr, &for_night_before}, {&for_feed}, {nullptr, &for_feed}};
  if (replace) {
    plan.spans.push_back({&replaced});
    plan.spans.push_back({nullptr, &replaced});
  }
  const std::vector<RankTables> tables = RankTestBoard(plan);
  ASSERT_EQ(tables.size(), replace ? 6u : 4u);
  const Ranks since_night = {{4, 1, 2}, {1, 1, 3}, {0, 1, 0}};
  const Ranks at_night = {{10, 1, 2}, {10, 1, 3}, {0, 1, 0}};
  EXPECT_EQ(Top3(tables[0][3]), since_night);
  EXPECT_EQ(Top3(tables[1][3]), at_night);
  EXPECT_EQ(Top3(tables[2][3]), since_night);
  EXPECT_EQ(Top3(tables[3][3]), at_night);
  if (replace) {
    EXPECT_EQ(Top3(tables[4][3]), (Ranks{{13, 1, 2}, {2, 1, 3}, {0, 1, 0}}));
    EXPECT_EQ(Top3(tables[5][3]), (Ranks{{9, 1, 3}, {1, 1, 2}, {0, 1, 0}}));
  }
}

// The test board of `now`, and a baseline snapshot of `then` taken on kBaselineDay, both
// open.
struct BoardAndBaseline {
  history::SnapshotFile snapshot;
  host::UserFile file;
};

void OpenBoardAndBaseline(const std::vector<BoardUser>& now, const std::vector<BoardUser>& then,
                          BoardAndBaseline& opened) {
  testing::WriteTestBoard(now);
  testing::WriteBytes("base.qhs", board::EncodeSnapshot(kBaselineDay, then));
  ASSERT_TRUE(opened.snapshot.Open("base.qhs"));
  host::HostDirectories directories;
  directories.DataDirectory.Assign("DATA\\");
  ASSERT_TRUE(opened.file.Open(directories));
}

// Enough users for several threads, each writing its blocks of today's snapshot.
TEST(PeriodRankingTest, AllTimeAndPeriodListsInOnePassWithTodaysSnapshot) {
  ScratchDirectory scratch;
  std::vector<BoardUser> then = {{"VETERAN", 100, 0, 0, 0, 0}, {"NEWCOMER", 0, 0, 0, 0, 0}};
  std::vector<BoardUser> now = {{"VETERAN", 101, 0, 0, 0, 0}, {"NEWCOMER", 50, 0, 0, 0, 0}};
  for (std::int32_t i = 0; i < 20000; ++i) {
    then.push_back({"USER " + std::to_string(i), i % 40, i % 7, i % 11, i % 5, 0});
    now.push_back({"USER " + std::to_string(i), i % 40, i % 7 + 1, i % 11 + 2, i % 5, 0});
  }
  BoardAndBaseline opened;
  ASSERT_NO_FATAL_FAILURE(OpenBoardAndBaseline(now, then, opened));
  history::SnapshotFile& snapshot = opened.snapshot;
  host::UserFile& file = opened.file;
  const history::Day today = kBaselineDay + days{7};
  const process::LocalInstant night{local_days{today.time_since_epoch()} + hours{4}, minutes{60}};
  history::SnapshotWriter writer;
  ASSERT_TRUE(writer.Open("history", night, file.RecordCount()));
  RankingPlan plan;
  plan.spans = {{}, {&snapshot}};
  plan.snapshot = &writer;
  Result<std::vector<RankTables>> ranked = RankUsers(file, testing::TestBoardConfig(), plan);
  ASSERT_TRUE(ranked) << ranked.error().reason;
  const std::vector<RankTables>& tables = *ranked;
  ASSERT_TRUE(writer.Commit());
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0][0].Rank(1).record_number, 2u);  // all time: the veteran
  EXPECT_EQ(tables[0][0].Name(1), "VETERAN");
  EXPECT_EQ(tables[1][0].Rank(1).record_number, 3u);  // this period: the newcomer
  EXPECT_EQ(tables[1][0].Name(1), "NEWCOMER");
  EXPECT_EQ(tables[1][0].Rank(2).value.numerator, 1);
  // Every user gained one download: the period's list B ties them all, in record order.
  EXPECT_EQ(tables[1][1].Rank(1).value.numerator, 1);
  EXPECT_EQ(tables[1][1].Rank(1).record_number, 4u);
  // Today's snapshot holds what the board holds now, records 0 and 1 as zeros.
  std::string expected = board::EncodeSnapshot(today, now);
  expected.replace(0, history::kSnapshotHeaderSize,
                   history::NewSnapshotBytes(night, 0).substr(0, history::kSnapshotHeaderSize));
  expected[history::kRecordCountOffset] = static_cast<char>(file.RecordCount() & 0xFF);
  expected[history::kRecordCountOffset + 1] = static_cast<char>(file.RecordCount() >> 8);
  std::fill(expected.begin() + history::kSnapshotHeaderSize,
            expected.begin() + history::kSnapshotHeaderSize + 2 * history::kSnapshotRecordSize, '\0');
  EXPECT_TRUE(testing::ReadBytes("history/" + history::SnapshotName(today)) == expected);
}

// A period run's workers take several blocks at once: ties across the takes, and every
// name, come out as the plain pass leaves them, all time and since a baseline of zeros.
TEST(PeriodRankingTest, TakesOfSeveralBlocksRankAsThePlainPass) {
  ScratchDirectory scratch;
  std::vector<BoardUser> users, zeros;
  for (std::uint32_t i = 0; i < 24000; ++i) {
    // Few distinct values, so most ranks tie with users of other takes.
    const auto value = static_cast<std::int32_t>(i * 7919 % 13);
    users.push_back({"USER " + std::to_string(i), value, value % 5, value % 3 + 1, value, 0});
    zeros.push_back({"USER " + std::to_string(i), 0, 0, 0, 0, 0});
  }
  BoardAndBaseline opened;
  ASSERT_NO_FATAL_FAILURE(OpenBoardAndBaseline(users, zeros, opened));
  history::SnapshotFile& snapshot = opened.snapshot;
  host::UserFile& file = opened.file;
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength.fill(255);
  Result<RankTables> ranked_plain = RankUsers(file, config);
  ASSERT_TRUE(ranked_plain) << ranked_plain.error().reason;
  const RankTables& plain = *ranked_plain;
  history::SnapshotWriter writer;
  ASSERT_TRUE(writer.Open("history", Noon(kBaselineDay + days{1}), file.RecordCount()));
  RankingPlan plan;
  plan.spans = {{}, {&snapshot}};
  plan.snapshot = &writer;
  Result<std::vector<RankTables>> ranked = RankUsers(file, config, plan);
  ASSERT_TRUE(ranked) << ranked.error().reason;
  const std::vector<RankTables>& tables = *ranked;
  ASSERT_TRUE(writer.Commit());
  ASSERT_EQ(tables.size(), 2u);
  for (std::size_t r = 0; r < tables.size(); ++r) {
    for (std::size_t k = 0; k < 5; ++k) {
      SCOPED_TRACE("ranking " + std::to_string(r) + ", list " +
                   std::string(1, static_cast<char>('A' + k)));
      for (int rank = 1; rank <= 255; ++rank) {
        const RankEntry& got = tables[r][k].Rank(rank);
        const RankEntry& want = plain[k].Rank(rank);
        ASSERT_EQ(got.record_number, want.record_number) << "rank " << rank;
        ASSERT_EQ(got.value.numerator, want.value.numerator) << "rank " << rank;
        ASSERT_EQ(got.value.denominator, want.value.denominator) << "rank " << rank;
        if (!got.IsEmpty()) {
          ASSERT_EQ(tables[r][k].Name(rank), plain[k].Name(rank)) << "rank " << rank;
        }
      }
    }
  }
}

TEST(PeriodRankingTest, ASnapshotNotCommittedLeavesNothing) {
  ScratchDirectory scratch;
  {
    history::SnapshotWriter writer;
    ASSERT_TRUE(writer.Open("history", Noon(kBaselineDay), 5));
  }
  EXPECT_TRUE(testing::SortedNames("history").empty());
}

TEST(PeriodRankingTest, ExcludedUsersAreNeverRanked) {
  struct Case {
    const char* name;
    std::vector<settings::Exclusion> exclusions;
    std::vector<std::uint32_t> ranked;  // list A, records in rank order
  };
  const Case cases[] = {
      {"nobody", {}, {2, 3, 4}},
      {"by name, other case and trailing spaces", {{"co sysop   ", 0}}, {3, 4, 5}},
      {"by number", {{"", 3}}, {2, 4, 5}},
      {"a name stored with trailing spaces", {{"Test User", 0}}, {2, 3, 5}},
      {"both kinds at once", {{"", 2}, {"TEST USER", 0}}, {3, 5, 0}},
      {"a name nobody has", {{"NOBODY HERE", 0}}, {2, 3, 4}},
  };
  ScratchDirectory scratch;
  const std::vector<BoardUser> users = {{"CO SYSOP", 90, 1, 1, 1, 0},
                                        {"Lead Uploader", 80, 1, 1, 1, 0},
                                        {"TEST USER  ", 70, 1, 1, 1, 0},
                                        {"PLAIN", 60, 1, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExcludedUsers excluded(c.exclusions);
    std::vector<RankTables> tables = RankWithBaseline({c.name, {}, users, {}}, &excluded);
    // Every list ranks the same users (equal values elsewhere: record order), so an
    // excluded user is off every list, not only the first.
    for (std::size_t k = 0; k < 5; ++k) {
      SCOPED_TRACE("list " + std::to_string(k + 1));
      EXPECT_EQ(Top3Records(tables[0][k]), c.ranked);
    }
  }
}

// Exclusions as a sysop types them in quilbex.toml (UTF-8, any case) against the names
// of USERS.DAT in code page 437.
TEST(PeriodRankingTest, ExclusionsIgnoreTheCaseOfCodePage437Letters) {
  struct Case {
    const char* typed;       // in quilbex.toml
    std::uint32_t excluded;  // the record left off, 0 for none
  };
  const Case cases[] = {
      {"caf\xC3\xA9", 2},                                // café: CAFÉ
      {"CAF\xC3\xA9", 2},                                // CAFé
      {"se\xC3\xB1or", 3},                               // señor: SEÑOR
      {"m\xC3\xBCller", 4},                              // müller: MÜLLER
      {"\xC3\xA4\xC3\xB6\xC3\xA5 \xC3\xA6\xC3\xA7", 5},  // äöå æç: ÄÖÅ ÆÇ
      {"cafe", 0},                                       // another letter, not another case
      {"m\xC3\xA0ller", 0},  // màller: à has no capital in code page 437
  };
  ScratchDirectory scratch;
  const std::vector<BoardUser> users = {{"CAF\x90", 90, 1, 1, 1, 0},
                                        {"SE\xA5OR", 80, 1, 1, 1, 0},
                                        {"M\x9ALLER", 70, 1, 1, 1, 0},
                                        {"\x8E\x99\x8F \x92\x80", 60, 1, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Result<settings::Settings> parsed =
        settings::ParseSettings(std::string("exclude = [\"") + c.typed + "\"]\n", "quilbex.toml");
    ASSERT_TRUE(parsed) << parsed.error().reason;
    const ExcludedUsers excluded(parsed->exclusions);
    std::vector<RankTables> tables = RankWithBaseline({c.typed, {}, users, {}}, &excluded);
    std::vector<std::uint32_t> expected = {2, 3, 4, 5};
    std::erase(expected, c.excluded);
    expected.resize(3);
    EXPECT_EQ(Top3Records(tables[0][0]), expected);
  }
}

TEST(SettingsReportTest, ExclusionsMatchedPeriodsAndTheHistory) {
  ScratchDirectory scratch;
  testing::WriteTestBoard({{"CO SYSOP", 1, 1, 1, 1, 0}, {"X", 1, 1, 1, 1, 0}, {"Co Sysop ", 1, 1, 1, 1, 0}});
  const history::Day today{year{2026} / January / 14};  // a Wednesday
  ASSERT_TRUE(files::MakeDirectoryIfMissing(history::kHistoryDirectory));
  for (int d : {1, 5, 10}) {
    const history::Day date{year{2026} / January / day{static_cast<unsigned>(d)}};
    testing::WriteBytes(std::string(history::kHistoryDirectory) + "/" + history::SnapshotName(date),
                        board::EncodeSnapshot(date, {}));
  }
  Result<settings::Settings> parsed = settings::ParseSettings(
      "exclude = [\"co sysop\", \"GHOST\", 3, 99]\n"
      "[bulletin.1]\nperiod = \"week\"\n[bulletin.2]\nperiod = \"30 days\"\n"
      "[bulletin.4]\nperiod = \"month\"\n[bulletin.5]\nperiod = \"Last Month\"\n",
      "quilbex.toml");
  ASSERT_TRUE(parsed);
  const settings::Settings& settings = *parsed;
  config::ConfigRecord config = testing::TestBoardConfig();
  config.Active = {1, 1, 1, 0, 1};
  host::HostDirectories directories;
  directories.DataDirectory.Assign("DATA\\");
  const SettingsReport report = ReportSettings(settings, config, directories, Noon(today));
  ASSERT_TRUE(report.outcome);
  EXPECT_EQ(report.lines,
            (std::vector<std::string>{
                "Excluded: \"co sysop\": records 2, 4",
                "Excluded: \"GHOST\": no user of that name in USERS.DAT",
                "Excluded: record 3",
                "Excluded: record 99 (USERS.DAT has no such record)",
                // The week since Sunday 11 January: Saturday's snapshot at noon.
                "Bulletin 1: period week, from Sat 10 Jan 12:00 to Wed 14 Jan 12:00 (now)",
                "Bulletin 2: period 30 days, from Thu 1 Jan 12:00 to Wed 14 Jan 12:00 "
                "(now) (the history does not reach back to Mon 15 Dec 12:00)",
                "Bulletin 3: period all",
                "Bulletin 5: period last month, from Thu 1 Jan 12:00 to Thu 1 Jan 12:00: "
                "nothing to count yet (the history does not reach back to Mon 1 Dec 00:00)",
                "History: 3 days on hand, 2026-01-01 to 2026-01-10",
            }));
}

}  // namespace
}  // namespace quilbex::lists
