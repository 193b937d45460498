// Tests of the history's days: snapshot names, the baseline day of each period across
// week and month boundaries, the baseline chosen, and the snapshots that may go.
#include "history/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "files/directories.h"
#include "history/snapshot.h"
#include "support/temp_dir.h"

namespace quilbex::history {
namespace {

using namespace std::chrono;
using settings::Period;
using settings::PeriodKind;
using testing::ScratchDirectory;
using testing::WriteBytes;

Day D(int y, unsigned m, unsigned d) { return Day{year{y} / month{m} / day{d}}; }

std::vector<HistoryDay> Days(const std::vector<Day>& days) {
  std::vector<HistoryDay> history;
  for (Day d : days) history.push_back({d, SnapshotName(d)});
  return history;
}

TEST(HistoryTest, SnapshotNames) {
  EXPECT_EQ(SnapshotName(D(2026, 1, 5)), "2026-01-05.qhs");
  struct Case {
    const char* name;
    bool is_snapshot;
  };
  const Case cases[] = {
      {"2026-01-05.qhs", true},  {"2024-02-29.qhs", true},  {"2026-02-29.qhs", false},
      {"2026-13-01.qhs", false}, {"2026-1-05.qhs", false},  {"2026-01-05.QHS", false},
      {"2026-01-05.qhs~", false}, {".quilbex-1234.tmp", false}, {"20a6-01-05.qhs", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DayOfSnapshotName(c.name).has_value(), c.is_snapshot);
  }
}

TEST(HistoryTest, BaselineDayOfEachPeriod) {
  struct Case {
    const char* name;
    Period period;
    Day today;
    Day baseline;
  };
  // 5 January 2026 is a Monday.
  const Case cases[] = {
      {"7 days", {PeriodKind::kDays, 7}, D(2026, 1, 9), D(2026, 1, 2)},
      {"1 day", {PeriodKind::kDays, 1}, D(2026, 3, 1), D(2026, 2, 28)},
      {"week on its Monday", {PeriodKind::kWeek, 0}, D(2026, 1, 5), D(2026, 1, 4)},
      {"week on its Sunday", {PeriodKind::kWeek, 0}, D(2026, 1, 11), D(2026, 1, 4)},
      {"week across the new year", {PeriodKind::kWeek, 0}, D(2026, 1, 1), D(2025, 12, 28)},
      {"month on the 1st", {PeriodKind::kMonth, 0}, D(2026, 3, 1), D(2026, 2, 28)},
      {"month on its last day", {PeriodKind::kMonth, 0}, D(2024, 2, 29), D(2024, 1, 31)},
      {"month in January", {PeriodKind::kMonth, 0}, D(2026, 1, 20), D(2025, 12, 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BaselineDay(c.period, c.today), c.baseline);
  }
}

TEST(HistoryTest, ChoosesTheNewestAtTheStartOrElseTheOldest) {
  const Day today = D(2026, 1, 20);
  struct Case {
    const char* name;
    std::vector<Day> days;
    Day baseline_day;
    std::optional<Day> chosen;
  };
  const Case cases[] = {
      {"no history", {}, D(2026, 1, 13), std::nullopt},
      {"newest at or before the start", {D(2026, 1, 1), D(2026, 1, 12), D(2026, 1, 13), D(2026, 1, 14)},
       D(2026, 1, 13), D(2026, 1, 13)},
      {"a gap before the start", {D(2026, 1, 1), D(2026, 1, 10), D(2026, 1, 16)}, D(2026, 1, 13),
       D(2026, 1, 10)},
      {"history shorter than the period", {D(2026, 1, 15), D(2026, 1, 18)}, D(2026, 1, 13),
       D(2026, 1, 15)},
      {"only today's own snapshot", {D(2026, 1, 20)}, D(2026, 1, 13), std::nullopt},
      {"a day after today is not taken", {D(2026, 1, 17), D(2026, 2, 1)}, D(2026, 1, 13),
       D(2026, 1, 17)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<HistoryDay> chosen = ChooseBaseline(Days(c.days), c.baseline_day, today);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(chosen->day, *c.chosen);
      EXPECT_EQ(chosen->file_name, SnapshotName(*c.chosen));
    }
  }
}

TEST(HistoryTest, SnapshotsThatMayGo) {
  const Day today = D(2026, 3, 12);  // day 70 after 1 January
  struct Case {
    const char* name;
    std::vector<Day> days;
    Day earliest_baseline;
    std::optional<int> keep_days;
    std::vector<Day> removed;
  };
  const Case cases[] = {
      {"the baseline and everything after stays",
       {D(2026, 1, 1), D(2026, 1, 9), D(2026, 3, 5), D(2026, 3, 12)}, D(2026, 3, 5), std::nullopt,
       {D(2026, 1, 1), D(2026, 1, 9)}},
      {"the newest before the start stays",
       {D(2026, 1, 1), D(2026, 1, 9), D(2026, 3, 12)}, D(2026, 3, 5), std::nullopt, {D(2026, 1, 1)}},
      {"nothing at or before the start: all stay", {D(2026, 3, 8), D(2026, 3, 12)}, D(2026, 3, 5),
       std::nullopt, {}},
      {"keep_days keeps younger ones",
       {D(2026, 1, 1), D(2026, 1, 9), D(2026, 2, 1), D(2026, 3, 5), D(2026, 3, 12)}, D(2026, 3, 5), 40,
       {D(2026, 1, 1), D(2026, 1, 9)}},
      {"keep_days alone: today's is the baseline",
       {D(2026, 1, 1), D(2026, 3, 1), D(2026, 3, 11), D(2026, 3, 12)}, today, 11,
       {D(2026, 1, 1), D(2026, 3, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Day> removed;
    for (const HistoryDay& day : SnapshotsToRemove(Days(c.days), today, c.earliest_baseline, c.keep_days)) {
      removed.push_back(day.day);
    }
    EXPECT_EQ(removed, c.removed);
  }
}

TEST(HistoryTest, RecordsTodayAndPrunesOnlySnapshots) {
  ScratchDirectory scratch;
  ASSERT_TRUE(files::MakeDirectoryIfMissing(kHistoryDirectory));
  const std::string dir = std::string(kHistoryDirectory) + "/";
  WriteBytes(dir + "2026-01-01.qhs", "old");
  WriteBytes(dir + "2026-01-02.qhs", "baseline");
  WriteBytes(dir + "notes.txt", "the sysop's");
  WriteBytes(dir + "2026-01-09.qhs", "earlier today");
  const std::string today = NewSnapshotBytes(D(2026, 1, 9), 2);
  ASSERT_TRUE(RecordSnapshot(kHistoryDirectory, D(2026, 1, 9), today, D(2026, 1, 2), std::nullopt));
  EXPECT_EQ(testing::SortedNames(kHistoryDirectory),
            (std::vector<std::string>{"2026-01-02.qhs", "2026-01-09.qhs", "notes.txt"}));
  EXPECT_EQ(testing::ReadBytes(dir + "2026-01-09.qhs"), today);
}

// A snapshot of a few megabytes: several pieces, each written once the pass has filled it.
constexpr std::uint32_t kLargeRecordCount = 150000;
constexpr std::uint32_t kRecordsPerBlock = 997;  // blocks straddle the pieces

std::string LargeSnapshot(Day today) {
  std::string bytes = NewSnapshotBytes(today, kLargeRecordCount);
  for (std::uint32_t n = 2; n < kLargeRecordCount; ++n) {
    const auto i = static_cast<std::int32_t>(n);
    EncodeSnapshotRecord({i, 2 * i, 3 * i, 4 * i, n * 2654435761u},
                         reinterpret_cast<std::uint8_t*>(bytes.data()) + kSnapshotHeaderSize +
                             std::size_t{n} * kSnapshotRecordSize);
  }
  return bytes;
}

// Writes the records of block `block` of `snapshot` (records from 2 on) to `writer`.
void WriteBlock(const SnapshotWriter& writer, const std::string& snapshot, std::uint32_t block) {
  const std::uint32_t first = 2 + block * kRecordsPerBlock;
  const std::uint32_t count = std::min(kRecordsPerBlock, kLargeRecordCount - first);
  writer.Write(first,
               reinterpret_cast<const std::uint8_t*>(snapshot.data()) + kSnapshotHeaderSize +
                   std::size_t{first} * kSnapshotRecordSize,
               count);
}

TEST(HistoryTest, ALargeSnapshotIsWholeWhateverTheOrderItsBlocksComeIn) {
  constexpr std::uint32_t kBlocks =
      (kLargeRecordCount - 2 + kRecordsPerBlock - 1) / kRecordsPerBlock;
  struct Case {
    const char* name;
    unsigned threads;
    bool last_first;
  };
  const Case cases[] = {
      {"in file order", 1, false},
      {"the last block first", 1, true},
      {"from four threads at once, each every fourth block", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string snapshot = LargeSnapshot(D(2026, 1, 9));
    SnapshotWriter writer;
    ASSERT_TRUE(writer.Open(kHistoryDirectory, D(2026, 1, 9), kLargeRecordCount));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < c.threads; ++t) {
      threads.emplace_back([&, t] {
        for (std::uint32_t i = t; i < kBlocks; i += c.threads) {
          WriteBlock(writer, snapshot, c.last_first ? kBlocks - 1 - i : i);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(testing::SortedNames(kHistoryDirectory),
              (std::vector<std::string>{"2026-01-09.qhs"}));
    EXPECT_TRUE(testing::ReadBytes(std::string(kHistoryDirectory) + "/2026-01-09.qhs") == snapshot);
  }
}

// A pass that ends early (a block of USERS.DAT it could not read) leaves the snapshot short:
// it never takes the place of the one there, and its temporary file goes.
TEST(HistoryTest, ASnapshotCutShortIsNeverPutInPlace) {
  ScratchDirectory scratch;
  ASSERT_TRUE(files::MakeDirectoryIfMissing(kHistoryDirectory));
  const std::string path = std::string(kHistoryDirectory) + "/2026-01-09.qhs";
  WriteBytes(path, "earlier today");
  const std::string snapshot = LargeSnapshot(D(2026, 1, 9));
  SnapshotWriter writer;
  ASSERT_TRUE(writer.Open(kHistoryDirectory, D(2026, 1, 9), kLargeRecordCount));
  for (std::uint32_t block = 0; block < 60; ++block) WriteBlock(writer, snapshot, block);
  Result<void> committed = writer.Commit();
  ASSERT_FALSE(committed);
  EXPECT_NE(committed.error().reason.find("cannot be written: the ranking pass did not reach "
                                          "every user; the older snapshots were kept"),
            std::string::npos)
      << committed.error().reason;
  EXPECT_EQ(testing::SortedNames(kHistoryDirectory), (std::vector<std::string>{"2026-01-09.qhs"}));
  EXPECT_EQ(testing::ReadBytes(path), "earlier today");
}

// Today's snapshot of several hard links is rewritten in place from the whole bytes, not
// in pieces: every link sees the new snapshot.
TEST(HistoryTest, TodaysSnapshotOfSeveralLinksIsRewrittenForEachOfThem) {
  ScratchDirectory scratch;
  ASSERT_TRUE(files::MakeDirectoryIfMissing(kHistoryDirectory));
  const std::string path = std::string(kHistoryDirectory) + "/2026-01-09.qhs";
  WriteBytes(path, "earlier today");
  std::error_code error;
  std::filesystem::create_hard_link(path, "kept.qhs", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  const std::string snapshot = LargeSnapshot(D(2026, 1, 9));
  Result<void> recorded =
      RecordSnapshot(kHistoryDirectory, D(2026, 1, 9), snapshot, D(2026, 1, 2), std::nullopt);
  ASSERT_TRUE(recorded) << recorded.error().reason;
  EXPECT_TRUE(testing::ReadBytes(path) == snapshot);
  EXPECT_TRUE(testing::ReadBytes("kept.qhs") == snapshot);
}

TEST(HistoryTest, ALinkWhereTheHistoryGoesIsLeftAlone) {
  ScratchDirectory scratch;
  ASSERT_TRUE(files::MakeDirectoryIfMissing("elsewhere"));
  std::error_code error;
  std::filesystem::create_directory_symlink("elsewhere", kHistoryDirectory, error);
  if (error) GTEST_SKIP() << "no links here: " << error.message();
  Result<void> recorded =
      RecordSnapshot(kHistoryDirectory, D(2026, 1, 9), NewSnapshotBytes(D(2026, 1, 9), 2),
                     D(2026, 1, 2), std::nullopt);
  ASSERT_FALSE(recorded);
  EXPECT_NE(recorded.error().reason.find("is a link; it was left as it is"), std::string::npos)
      << recorded.error().reason;
  EXPECT_TRUE(testing::SortedNames("elsewhere").empty());
}

}  // namespace
}  // namespace quilbex::history
