// Tests of the history's days: snapshot names, the span of each period across week and
// month boundaries, the snapshots chosen for its start and end, and those that may go.
#include "history/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "files/directories.h"
#include "history/snapshot.h"
#include "support/history_snapshots.h"
#include "support/temp_dir.h"

namespace quilbex::history {
namespace {

using namespace std::chrono;
using settings::Period;
using settings::PeriodKind;
using testing::RecordSnapshot;
using testing::ScratchDirectory;
using testing::WriteBytes;

// The helper takes calendar numbers as they are and does not check them, so a test has to pass a
// date that exists.
Day D(int y, unsigned m, unsigned d) { return Day{year{y} / month{m} / day{d}}; }

// An instant of local time `hours`:`minutes` on `day`, local time `offset` minutes ahead of UTC.
process::LocalInstant At(Day day, int hours_of_day, int minutes_of_hour, int offset = 0) {
  // The day count is reused as a count of local days, so no time zone shifts it. The offset is
  // carried beside the local time, not added to it: D(2026, 3, 31) at 0, 5 with offset 120 reads
  // 00:05 local and means 22:05 UTC on 30 March.
  return {local_days{day.time_since_epoch()} + hours{hours_of_day} + minutes{minutes_of_hour},
          minutes{offset}};
}

// The night the snapshots below are taken: Friday 9 January 2026, 04:30.
process::LocalInstant Night() { return At(D(2026, 1, 9), 4, 30); }

// Entries keep the order of `days`, and the callers list them oldest first, as a history is
// listed. UntimedDay stands for a snapshot whose header holds no time, so these entries suit tests
// where the day alone matters.
std::vector<HistoryDay> Days(const std::vector<Day>& days) {
  std::vector<HistoryDay> history;
  for (Day d : days) history.push_back(UntimedDay(d, SnapshotName(d)));
  return history;
}

// Snapshots taken at the instants given, oldest first.
std::vector<HistoryDay> Taken(const std::vector<process::LocalInstant>& instants) {
  // Day and file name are both derived from the instant, so an entry cannot contradict itself. The
  // closing `true` marks it as timed, unlike the entries of Days.
  std::vector<HistoryDay> history;
  for (const process::LocalInstant& taken : instants) {
    const Day day{taken.Date()};
    history.push_back({day, SnapshotName(day), taken, true});
  }
  return history;
}

TEST(HistoryTest, SnapshotNames) {
  EXPECT_EQ(SnapshotName(D(2026, 1, 5)), "2026-01-05.qhs");
  struct Case {
    const char* name;
    bool is_snapshot;
  };
  // A name has to fit both the pattern and the calendar. 29 February is accepted for 2024, a leap
  // year, and refused for 2026. A missing zero, an upper-case extension, a character after the
  // extension or a letter among the digits is enough to refuse a name.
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

// Local time as the period's start is meant: midnight of the Sunday, or of the 1st, what
// ever the host's time zone (the instants' UTC side is the host's and is tested under
// faketime, end to end).
TEST(HistoryTest, SpanOfEachPeriod) {
  struct Case {
    const char* name;
    Period period;
    process::LocalInstant now;
    Day start;  // at 00:00 local time
    // Empty for a period still running, which has no end of its own yet. For a past period it is
    // the day whose midnight closes the span, so that day itself lies outside: last week seen from
    // 10 January runs from 28 December up to 4 January.
    std::optional<Day> end;
  };
  // 4 January 2026 is a Sunday.
  const Case cases[] = {
      {"week on its Sunday just after midnight",
       {PeriodKind::kWeek, 0},
       At(D(2026, 1, 4), 0, 5),
       D(2026, 1, 4),
       std::nullopt},
      {"week on its Saturday night",
       {PeriodKind::kWeek, 0},
       At(D(2026, 1, 10), 23, 30),
       D(2026, 1, 4),
       std::nullopt},
      {"week across the new year",
       {PeriodKind::kWeek, 0},
       At(D(2026, 1, 1), 4, 30),
       D(2025, 12, 28),
       std::nullopt},
      {"month on the 1st",
       {PeriodKind::kMonth, 0},
       At(D(2026, 3, 1), 0, 5),
       D(2026, 3, 1),
       std::nullopt},
      {"month on its last day",
       {PeriodKind::kMonth, 0},
       At(D(2024, 2, 29), 23, 30),
       D(2024, 2, 1),
       std::nullopt},
      {"last week on a Sunday",
       {PeriodKind::kLastWeek, 0},
       At(D(2026, 1, 4), 0, 5),
       D(2025, 12, 28),
       D(2026, 1, 4)},
      {"last week on a Saturday",
       {PeriodKind::kLastWeek, 0},
       At(D(2026, 1, 10), 23, 30),
       D(2025, 12, 28),
       D(2026, 1, 4)},
      {"last month in January",
       {PeriodKind::kLastMonth, 0},
       At(D(2026, 1, 20), 4, 30),
       D(2025, 12, 1),
       D(2026, 1, 1)},
      {"last month on 1 March of a leap year",
       {PeriodKind::kLastMonth, 0},
       At(D(2024, 3, 1), 0, 5),
       D(2024, 2, 1),
       D(2024, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Weeks go back to the latest Sunday, today included. From Thursday 1 January 2026 that is
    // four days back, 28 December 2025, so year and month both change; from Saturday 10 January it
    // is six days back, the 4th.
    const PeriodSpan span = SpanOfPeriod(c.period, c.now);
    EXPECT_EQ(span.start.local, local_days{c.start.time_since_epoch()});
    // This has to stop the test on a mismatch, since the comparison below dereferences both ends.
    ASSERT_EQ(span.end.has_value(), c.end.has_value());
    if (c.end) {
      EXPECT_EQ(span.end->local, local_days{c.end->time_since_epoch()});
    }
  }
  // "N days" is N times 24 hours back from now, across a change of the clocks too.
  const process::LocalInstant now = At(D(2026, 3, 31), 0, 5, 120);
  // `now` is 22:05 UTC on 30 March, so seven days back is 22:05 UTC on 23 March. A clock still at
  // +01:00 then showed 23:05 on the 23rd, not 00:05 on the 24th. The comparison is therefore made
  // in UTC, where the 168 hours are exact.
  EXPECT_EQ(SpanOfPeriod({PeriodKind::kDays, 7}, now).start.Utc(), now.Utc() - hours{7 * 24});
  EXPECT_EQ(SpanOfPeriod({PeriodKind::kDays, 1}, now).start.Utc(), now.Utc() - hours{24});
}

// ChooseStart weighs the snapshots and the present moment by their distance from the start of the
// span. Its answer has three forms: no value when there is no history, a value without a snapshot
// when the present counts are the nearest, and a value with the snapshot to count from.
TEST(HistoryTest, ChoosesTheSnapshotNearestTheStart) {
  struct Case {
    const char* name;
    std::vector<process::LocalInstant> taken;
    process::LocalInstant start;
    process::LocalInstant now;
    std::optional<std::optional<process::LocalInstant>> chosen;  // none: from zero; {none}: now
    // Whether the choice lies close enough to the start to stand for it. A distant snapshot is
    // still chosen when nothing better exists, but with false here.
    bool reaches;
  };
  const process::LocalInstant month = At(D(2026, 3, 1), 0, 0);
  // Distances decide the rows. With a job at 00:05, 1 March lies 5 minutes after the start and 28
  // February 23 hours 55 minutes before it. In the row on offsets the start is 23:00 UTC and the
  // snapshots 22:00 and 23:30 UTC, so the later one wins by 30 minutes to 60, though its local
  // time looks further off. In the row with a second run, today's snapshot is passed over and
  // `now`, 40 minutes away, beats 28 February at 19 and a half hours.
  const Case cases[] = {
      {"no history", {}, At(D(2026, 2, 22), 0, 0), At(D(2026, 3, 1), 4, 30), std::nullopt, true},
      {"a job at 00:05: the snapshot just after the start",
       {At(D(2026, 2, 28), 0, 5), At(D(2026, 3, 1), 0, 5), At(D(2026, 3, 2), 0, 5)},
       month,
       At(D(2026, 3, 3), 0, 5),
       At(D(2026, 3, 1), 0, 5),
       true},
      {"a job at 23:30: the snapshot just before the start",
       {At(D(2026, 2, 27), 23, 30), At(D(2026, 2, 28), 23, 30), At(D(2026, 3, 1), 23, 30)},
       month,
       At(D(2026, 3, 3), 23, 30),
       At(D(2026, 2, 28), 23, 30),
       true},
      {"on the 1st at 00:05 the month begins now",
       {At(D(2026, 2, 27), 0, 5), At(D(2026, 2, 28), 0, 5)},
       month,
       At(D(2026, 3, 1), 0, 5),
       std::optional<process::LocalInstant>{},
       true},
      {"the offsets count: 01:30 at +02:00 lies nearer than 23:00 at +01:00",
       {At(D(2026, 2, 28), 23, 0, 60), At(D(2026, 3, 1), 1, 30, 120)},
       At(D(2026, 3, 1), 0, 0, 60),
       At(D(2026, 3, 2), 4, 30, 120),
       At(D(2026, 3, 1), 1, 30, 120),
       true},
      {"a tie goes to the earlier",
       {At(D(2026, 2, 28), 23, 0), At(D(2026, 3, 1), 1, 0)},
       month,
       At(D(2026, 3, 2), 4, 30),
       At(D(2026, 2, 28), 23, 0),
       true},
      {"a second run in one night: the first one's snapshot is replaced, not counted from",
       {At(D(2026, 2, 28), 4, 30), At(D(2026, 3, 1), 0, 5)},
       month,
       At(D(2026, 3, 1), 0, 40),
       std::optional<process::LocalInstant>{},
       true},
      {"nothing within a day and a half: the earliest after",
       {At(D(2026, 2, 10), 4, 30), At(D(2026, 3, 5), 4, 30)},
       month,
       At(D(2026, 3, 9), 4, 30),
       At(D(2026, 3, 5), 4, 30),
       false},
      {"nothing near and nothing after: the newest before",
       {At(D(2026, 2, 10), 4, 30), At(D(2026, 2, 11), 4, 30)},
       month,
       At(D(2026, 3, 9), 4, 30),
       At(D(2026, 2, 11), 4, 30),
       false},
      {"the history does not reach back: the earliest after",
       {At(D(2026, 3, 5), 4, 30), At(D(2026, 3, 6), 4, 30)},
       month,
       At(D(2026, 3, 9), 4, 30),
       At(D(2026, 3, 5), 4, 30),
       false},
      {"a day after today is never taken",
       {At(D(2026, 3, 5), 4, 30), At(D(2026, 4, 1), 4, 30)},
       month,
       At(D(2026, 3, 9), 4, 30),
       At(D(2026, 3, 5), 4, 30),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SpanEnd> chosen = ChooseStart(Taken(c.taken), c.start, c.now);
    // The outer level is compared first and the inner one after it; both checks have to hold
    // before `**c.chosen` below may unwrap the two levels.
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    // The row without history ends here, so its `reaches` is not compared.
    if (!chosen) continue;
    ASSERT_EQ(chosen->snapshot.has_value(), c.chosen->has_value());
    if (chosen->snapshot) {
      EXPECT_EQ(chosen->snapshot->taken, **c.chosen);
    }
    EXPECT_EQ(chosen->reaches, c.reaches);
  }
  // An old snapshot holds no time: it counts as taken at noon of its day.
  const std::optional<SpanEnd> untimed = ChooseStart(
      Days({D(2026, 2, 27), D(2026, 2, 28), D(2026, 3, 1)}), month, At(D(2026, 3, 3), 4, 30));
  ASSERT_TRUE(untimed && untimed->snapshot);
  // Noon on 28 February is 12 hours before the start and noon on 1 March 12 hours after it. The
  // tie goes to the earlier, as it does for timed snapshots.
  EXPECT_EQ(untimed->snapshot->day, D(2026, 2, 28));
}

// ChooseEnd returns a plain SpanEnd, since an end can always be had: without a suitable snapshot
// the present counts serve, shown by an empty `snapshot`.
TEST(HistoryTest, ChoosesTheSnapshotNearestTheEnd) {
  const process::LocalInstant end = At(D(2026, 3, 1), 0, 0);
  const std::vector<HistoryDay> days = Taken({At(D(2026, 2, 28), 0, 5), At(D(2026, 3, 1), 0, 5)});
  // The night after, the snapshot of 00:05; on the night itself, the counts as they stand.
  SpanEnd chosen = ChooseEnd(days, end, At(D(2026, 3, 2), 0, 5));
  ASSERT_TRUE(chosen.snapshot);
  EXPECT_EQ(chosen.snapshot->day, D(2026, 3, 1));
  // The snapshot of 00:05 is today's and is passed over. The present, 40 minutes after the end, is
  // then nearer than 28 February 00:05, which lies 23 hours 55 minutes before it.
  EXPECT_FALSE(ChooseEnd(days, end, At(D(2026, 3, 1), 0, 40)).snapshot);
  // Three days without a run: the nearest still, but not near.
  chosen = ChooseEnd(Taken({At(D(2026, 2, 25), 0, 5)}), end, At(D(2026, 3, 6), 0, 5));
  // The snapshot lies 3 days 23 hours 55 minutes before the end and the present 5 days 5 minutes
  // after it, so the snapshot is still the nearer of the two.
  EXPECT_TRUE(chosen.snapshot);
  EXPECT_FALSE(chosen.reaches);
}

TEST(HistoryTest, InstantsAsTheCheckShowsThem) {
  EXPECT_EQ(DescribeInstant(At(D(2021, 2, 14), 0, 5)), "Sun 14 Feb 00:05");
  // The text shows local time and leaves the offset out. In UTC this instant is already 04:30 on
  // Tuesday the 6th, so a conversion would change both the weekday and the date.
  EXPECT_EQ(DescribeInstant(At(D(2026, 1, 5), 23, 30, -300)), "Mon 5 Jan 23:30");
}

// Each snapshot listed with the instant its header records; one written before instants
// were recorded (or that cannot be read) counts as taken at noon of the day it is named by.
TEST(HistoryTest, ListsEachSnapshotWithTheInstantItWasTaken) {
  ScratchDirectory scratch;
  ASSERT_TRUE(files::MakeDirectoryIfMissing(kHistoryDirectory));
  const std::string dir = std::string(kHistoryDirectory) + "/";
  WriteBytes(dir + "2026-01-04.qhs", NewSnapshotBytes(D(2026, 1, 4), 2));  // the older layout
  WriteBytes(dir + "2026-01-05.qhs", NewSnapshotBytes(At(D(2026, 1, 5), 0, 5, 60), 2));
  WriteBytes(dir + "2026-01-06.qhs", "damaged");
  // The header says 1 January and the name 7 January. The name wins: the entry is listed under the
  // 7th, and the header's time is dropped along with its date.
  WriteBytes(dir + "2026-01-07.qhs", NewSnapshotBytes(At(D(2026, 1, 1), 0, 5), 2));  // moved
  Result<std::vector<HistoryDay>> listed = ListHistory(kHistoryDirectory);
  ASSERT_TRUE(listed);
  // The damaged file is listed too: a snapshot that cannot be read still takes its place in the
  // history.
  ASSERT_EQ(listed->size(), 4u);
  const bool timed[] = {false, true, false, false};
  const process::LocalInstant taken[] = {At(D(2026, 1, 4), 12, 0), At(D(2026, 1, 5), 0, 5, 60),
                                         At(D(2026, 1, 6), 12, 0), At(D(2026, 1, 7), 12, 0)};
  for (std::size_t i = 0; i < listed->size(); ++i) {
    SCOPED_TRACE((*listed)[i].file_name);
    EXPECT_EQ((*listed)[i].timed, timed[i]);
    EXPECT_EQ((*listed)[i].taken.local, taken[i].local);
    // For an untimed entry only the local noon is laid down, so its offset is not compared.
    if (timed[i]) {
      EXPECT_EQ((*listed)[i].taken.utc_offset, taken[i].utc_offset);
    }
  }
}

// Two rules protect a snapshot, and one is enough to keep it. The newest at or before
// `earliest_baseline` stays with everything after it, because a period is counted from it; and
// `keep_days`, when set, keeps those younger than that many days.
TEST(HistoryTest, SnapshotsThatMayGo) {
  const Day today = D(2026, 3, 12);  // day 70 after 1 January
  struct Case {
    const char* name;
    std::vector<Day> days;
    Day earliest_baseline;
    std::optional<int> keep_days;
    std::vector<Day> removed;
  };
  // With 40 days, 1 February is 39 days old and stays although it is older than the baseline,
  // while 9 January at 62 days goes. With 11 days, 1 March is exactly 11 days old and goes, so the
  // limit itself is not kept. Where 5 March has no snapshot, 9 January is the newest before it and
  // has to stay as the baseline.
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
  // The contents are no valid snapshots, which shows that pruning goes by the name. 1 January is
  // older than the baseline of 2 January and goes; notes.txt has no snapshot's name and stays.
  WriteBytes(dir + "2026-01-01.qhs", "old");
  WriteBytes(dir + "2026-01-02.qhs", "baseline");
  WriteBytes(dir + "notes.txt", "the sysop's");
  WriteBytes(dir + "2026-01-09.qhs", "earlier today");
  const std::string today = NewSnapshotBytes(Night(), 2);
  ASSERT_TRUE(RecordSnapshot(kHistoryDirectory, Night(), today, D(2026, 1, 2), std::nullopt));
  // The exact list also shows that no temporary file remains beside the snapshots.
  EXPECT_EQ(testing::SortedNames(kHistoryDirectory),
            (std::vector<std::string>{"2026-01-02.qhs", "2026-01-09.qhs", "notes.txt"}));
  EXPECT_EQ(testing::ReadBytes(dir + "2026-01-09.qhs"), today);
}

// A snapshot of a few megabytes: several pieces, each written once the pass has filled it.
constexpr std::uint32_t kLargeRecordCount = 150000;
// A block is 997 records of 20 bytes, 19,940 bytes, and the whole file 3,000,032 bytes with its
// header.
constexpr std::uint32_t kRecordsPerBlock = 997;  // blocks straddle the pieces

// Records 0 and 1 stay as NewSnapshotBytes leaves them. The others get values that depend on their
// number, and the odd multiplier gives each a different hash modulo 2^32, so a block written to
// the wrong place shows up in the comparison.
std::string LargeSnapshot(const process::LocalInstant& today) {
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
  // `block` has to be below 151. The last one, 150, starts at record 149,552 and is cut to the 448
  // records left. For a higher number the unsigned subtraction below would wrap, and std::min
  // would then choose a full block past the end of `snapshot`.
  const std::uint32_t first = 2 + block * kRecordsPerBlock;
  const std::uint32_t count = std::min(kRecordsPerBlock, kLargeRecordCount - first);
  writer.Write(first,
               reinterpret_cast<const std::uint8_t*>(snapshot.data()) + kSnapshotHeaderSize +
                   std::size_t{first} * kSnapshotRecordSize,
               count);
}

TEST(HistoryTest, ALargeSnapshotIsWholeWhateverTheOrderItsBlocksComeIn) {
  // Rounded up so that the short last block counts: 149,998 records in blocks of 997 make 151
  // blocks.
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
    const std::string snapshot = LargeSnapshot(Night());
    SnapshotWriter writer;
    // The scratch directory has no history directory yet, so Open has to make it.
    ASSERT_TRUE(writer.Open(kHistoryDirectory, Night(), kLargeRecordCount));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < c.threads; ++t) {
      // `t` is copied because the loop goes on changing it while the thread runs. The rest may be
      // captured by reference, as the threads are joined before those objects go.
      threads.emplace_back([&, t] {
        // Thread `t` takes blocks t, t + 4, t + 8 and so on when there are four, so no block is
        // written twice and none is left out.
        for (std::uint32_t i = t; i < kBlocks; i += c.threads) {
          WriteBlock(writer, snapshot, c.last_first ? kBlocks - 1 - i : i);
        }
      });
    }
    // Commit may only follow once every block is written, or it would find the snapshot short.
    // Joining first also means that a failed ASSERT below does not leave with running threads,
    // which would end the whole program.
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(testing::SortedNames(kHistoryDirectory),
              (std::vector<std::string>{"2026-01-09.qhs"}));
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of three megabytes.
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
  const std::string snapshot = LargeSnapshot(Night());
  SnapshotWriter writer;
  ASSERT_TRUE(writer.Open(kHistoryDirectory, Night(), kLargeRecordCount));
  // 60 of the 151 blocks bring records 2 to 59,821, so the shortfall is far more than a last
  // partial piece. No Write reports it; it is Commit that refuses.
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
  // The second name lies outside the history directory, where pruning does not look. Renaming a
  // new file over the first name would leave this one with the old bytes.
  std::filesystem::create_hard_link(path, "kept.qhs", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  const std::string snapshot = LargeSnapshot(Night());
  Result<void> recorded =
      RecordSnapshot(kHistoryDirectory, Night(), snapshot, D(2026, 1, 2), std::nullopt);
  ASSERT_TRUE(recorded) << recorded.error().reason;
  EXPECT_TRUE(testing::ReadBytes(path) == snapshot);
  EXPECT_TRUE(testing::ReadBytes("kept.qhs") == snapshot);
}

TEST(HistoryTest, ALinkWhereTheHistoryGoesIsLeftAlone) {
  ScratchDirectory scratch;
  ASSERT_TRUE(files::MakeDirectoryIfMissing("elsewhere"));
  std::error_code error;
  std::filesystem::create_directory_symlink("elsewhere", kHistoryDirectory, error);
  // Creating a symbolic link can need a special right, on Windows for instance; without it there
  // is nothing to test.
  if (error) GTEST_SKIP() << "no links here: " << error.message();
  Result<void> recorded = RecordSnapshot(kHistoryDirectory, Night(), NewSnapshotBytes(Night(), 2),
                                         D(2026, 1, 2), std::nullopt);
  ASSERT_FALSE(recorded);
  EXPECT_NE(recorded.error().reason.find("is a link; it was left as it is"), std::string::npos)
      << recorded.error().reason;
  // The error alone would not show that nothing was written through the link before the refusal.
  EXPECT_TRUE(testing::SortedNames("elsewhere").empty());
}

}  // namespace
}  // namespace quilbex::history
