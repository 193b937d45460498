// The period lists of the real binary by the clock, run as the nightly job runs it under
// faketime in a time zone with daylight saving time: a job just after midnight and one
// just before it count the same week and month, across a week's end, a month's end, the
// night the clocks go forward, a run twice in one night, and a snapshot written before
// snapshots knew their time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/board_writer.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Clocks go forward in Berlin at 02:00 on Sunday 28 March 2027, the first day of a week.
constexpr const char* kZone = "TZ=Europe/Berlin";

// The real binary at local time `when` ("2027-03-28 00:05:00"), through faketime.
testing::ChildRun RunAt(const std::string& directory, const std::string& when,
                        std::vector<std::string> arguments = {}) {
  const std::string faketime = testing::RunShell("command -v faketime").output;
  std::vector<std::string> all = {"-f", "@" + when, QUILBEX_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  testing::ChildOptions options{
      directory, all, {"QUILBEX_DRIVE_C", kZone, "ASAN_OPTIONS=verify_asan_link_order=0"}, {}, {}};
  options.output_with_errors = !arguments.empty();
  testing::ChildProcess child(options, faketime.substr(0, faketime.find('\n')));
  testing::ChildRun run;
  if (std::optional<testing::ChildExit> exit = child.Wait()) run.exit = *exit;
  run.errors = child.Errors();
  return run;
}

// One bulletin per period, each holding the callers' list.
constexpr const char* kBulletins[] = {"WEEK", "MONTH", "DAYS7", "LASTWK", "LASTMO"};
constexpr const char* kToml =
    "[bulletin.1]\nperiod = \"week\"\n[bulletin.2]\nperiod = \"Month\"\n"
    "[bulletin.3]\nperiod = \"7 days\"\n[bulletin.4]\nperiod = \"last week\"\n"
    "[bulletin.5]\nperiod = \"Last Month\"\n";

// A board whose one caller has called `calls` times, with a bulletin per period.
void WriteBoard(const std::string& dir, int calls) {
  testing::WriteBoardIn(dir, {{"CALLER", 0, 0, calls, 0, 0}});
}

void WritePeriodBoard(const std::string& dir) {
  WriteBoard(dir, 0);
  std::vector<testing::ActiveBulletin> bulletins;
  for (int b = 1; b <= 5; ++b) bulletins.push_back({b, kBulletins[b - 1], config::ContentsBit(4)});
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins(bulletins));
  testing::WriteBytes(dir + "/quilbex.toml", kToml);
}

// The caller's count on bulletin `name`; 0 when the list holds nobody.
int CountOn(const std::string& dir, const std::string& name) {
  const std::string text = testing::ReadBytes(dir + "/BULLETIN/" + name + ".MSG");
  const std::size_t at = text.find("CALLER");
  if (at == std::string::npos) return 0;
  const std::size_t line_end = text.find('\r', at);
  std::size_t digits = line_end;
  while (digits > at && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  return std::stoi(text.substr(digits, line_end - digits));
}

// A night of the job: the caller's calls so far, and what each bulletin then shows
// (week, month, 7 days, last week, last month), worked out by hand from the snapshots
// the history holds at that instant.
struct Night {
  const char* when;
  int calls;
  std::array<int, 5> shown;  // -1: not looked at that night
};

void RunNights(const std::string& dir, const std::vector<Night>& nights) {
  for (const Night& night : nights) {
    SCOPED_TRACE(night.when);
    WriteBoard(dir, night.calls);
    testing::ChildRun run = RunAt(dir, night.when);
    ASSERT_TRUE(run.exit.exited);
    ASSERT_EQ(run.exit.exit_code, 0) << run.errors;
    for (std::size_t b = 0; b < 5; ++b) {
      if (night.shown[b] < 0) continue;
      EXPECT_EQ(CountOn(dir, kBulletins[b]), night.shown[b]) << kBulletins[b];
    }
  }
}

// The caller calls once a day, so a list counts the days since its baseline. The board
// took its first snapshot before instants were recorded: 28 February, 0 calls, which
// counts as taken at noon.
TEST(PeriodClockE2E, AJobAtFiveAfterMidnight) {
  if (!testing::CommandAvailable("faketime")) GTEST_SKIP() << "faketime is not installed";
  testing::ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  WritePeriodBoard(dir);
  fs::create_directory(dir + "/quilbex-history");
  testing::WriteBytes(
      dir + "/quilbex-history/2027-02-28.qhs",
      board::EncodeSnapshot(sys_days{year{2027} / February / 28}, {{"CALLER", 0, 0, 0, 0, 0}}));
  // Calls as the day of March (1 April: 32). Runs each night at 00:05 from 22 March.
  std::vector<Night> nights;
  for (int d = 22; d <= 27; ++d) {
    nights.push_back({nullptr, d, {-1, -1, -1, -1, -1}});
  }
  const std::vector<std::string> whens = {"2027-03-22 00:05:00", "2027-03-23 00:05:00",
                                          "2027-03-24 00:05:00", "2027-03-25 00:05:00",
                                          "2027-03-26 00:05:00", "2027-03-27 00:05:00"};
  for (std::size_t i = 0; i < whens.size(); ++i) nights[i].when = whens[i].c_str();
  // Sat 27 Mar: the week since Sun 21 began with 22 March's snapshot (24 h after it);
  // the month with the old one of 28 February (noon, 12 h before the 1st); no snapshot
  // lies near Sat 20 Mar 00:05, so seven days count from the first one after it, 22
  // March's; last week and last month each begin and end at one snapshot: nothing.
  nights.back().shown = {5, 27, 5, 0, 0};
  nights.push_back({"2027-03-28 00:05:00", 28, {0, 28, 6, 6, 0}});  // the week begins now
  // After the clocks went forward: the week counts from Sunday 00:05 (+01:00); seven
  // times 24 hours back from Monday 00:05 (+02:00) is Sunday 21 March 23:05, an hour
  // before 22 March's snapshot.
  nights.push_back({"2027-03-29 00:05:00", 29, {1, 29, 7, 6, 0}});
  // No run on 30 March. Seven times 24 hours back from 00:05 (+02:00) is 23:05 (+01:00)
  // the day before: 24 March's snapshot, to the second.
  nights.push_back({"2027-03-31 00:05:00", 31, {3, 31, 7, 6, 0}});
  // 1 April: this month has just begun; March counts from the old snapshot to now.
  nights.push_back({"2027-04-01 00:05:00", 32, {4, 0, 7, 6, 32}});
  // No run on 2 April. March now ends at 1 April's snapshot.
  nights.push_back({"2027-04-03 00:05:00", 34, {6, 2, 7, 6, 32}});
  // Sunday 4 April: last week is 28 March 00:05 to now.
  nights.push_back({"2027-04-04 00:05:00", 35, {0, 3, 7, 7, 32}});
  ASSERT_NO_FATAL_FAILURE(RunNights(dir, nights));
}

TEST(PeriodClockE2E, AJobAtHalfPastEleven) {
  if (!testing::CommandAvailable("faketime")) GTEST_SKIP() << "faketime is not installed";
  testing::ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  WritePeriodBoard(dir);
  // Calls as the day of March, taken at 23:30 each night from 21 March.
  const std::vector<Night> nights = {
      // Sunday 21 March, the first night: the week began 23.5 hours ago, nearer than any
      // snapshot; the other lists count from zero, as on every first night.
      {"2027-03-21 23:30:00", 21, {0, 21, 21, 21, 21}},
      {"2027-03-22 23:30:00", 22, {1, 1, 1, 0, 0}},
      {"2027-03-27 23:30:00", 27, {6, 6, 6, 0, 0}},
      // Sunday 28 March (+02:00 since 02:00): the week since Saturday 23:30 (+01:00).
      // Seven times 24 hours back is Sunday 21 March 22:30 (+01:00), an hour before that
      // night's snapshot.
      {"2027-03-28 23:30:00", 28, {1, 7, 7, 6, 0}},
      // No runs on 29 and 30 March, nor from 23 to 26: nothing lies near 24 March 22:30,
      // so seven days count from 27 March's snapshot, the first after it.
      {"2027-03-31 23:30:00", 31, {4, 10, 4, 6, 0}},
      // 1 April: the month since 31 March 23:30; March from the history's first
      // snapshot (21 March: it does not reach back to the 1st) to 31 March 23:30.
      {"2027-04-01 23:30:00", 32, {5, 1, 5, 6, 10}},
      {"2027-04-03 23:30:00", 34, {7, 3, 7, 6, 10}},
      // Sunday 4 April: last week is Saturday 27 March 23:30 to Saturday 3 April 23:30.
      {"2027-04-04 23:30:00", 35, {1, 4, 7, 7, 10}},
  };
  ASSERT_NO_FATAL_FAILURE(RunNights(dir, nights));
}

// A run twice in one night: the second replaces the first one's snapshot and counts as the
// first did; --check shows each period's span.
TEST(PeriodClockE2E, TwiceInOneNightAndTheSpansTheCheckShows) {
  if (!testing::CommandAvailable("faketime")) GTEST_SKIP() << "faketime is not installed";
  testing::ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  WritePeriodBoard(dir);
  ASSERT_NO_FATAL_FAILURE(RunNights(dir, {{"2027-02-14 00:05:00", 14, {0, -1, -1, -1, -1}}}));
  // The first night, checked after its run: no baseline yet, and no day on hand either.
  testing::ChildRun first = RunAt(dir, "2027-02-14 00:10:00", {"--check"});
  ASSERT_EQ(first.exit.exit_code, 0) << first.errors;
  for (const char* line : {
           "Bulletin 1: period week, from Sun 14 Feb 00:10 (now) to Sun 14 Feb 00:10 (now): "
           "nothing to count yet",
           "Bulletin 2: period month, no snapshot yet: counts from zero",
           "History: 0 days on hand; today's snapshot, taken Sun 14 Feb 00:05, is replaced by "
           "a later run today",
       }) {
    EXPECT_NE(first.errors.find(std::string(line) + "\n"), std::string::npos) << line << "\nin:\n"
                                                                              << first.errors;
  }
  ASSERT_NO_FATAL_FAILURE(RunNights(dir, {{"2027-02-20 00:05:00", 20, {6, -1, 6, 0, -1}},
                                          {"2027-02-21 00:05:00", 21, {0, 7, 7, 7, -1}},
                                          {"2027-02-21 00:40:00", 21, {0, 7, 7, 7, -1}}}));
  EXPECT_EQ(testing::SortedNames(dir + "/quilbex-history"),
            (std::vector<std::string>{"2027-02-14.qhs", "2027-02-20.qhs", "2027-02-21.qhs"}));
  // The next night, before its run.
  testing::ChildRun check = RunAt(dir, "2027-02-22 00:01:00", {"--check"});
  ASSERT_EQ(check.exit.exit_code, 0) << check.errors;
  for (const char* line : {
           "Bulletin 1: period week, from Sun 21 Feb 00:40 to Mon 22 Feb 00:01 (now)",
           "Bulletin 3: period 7 days, from Sun 14 Feb 00:05 to Mon 22 Feb 00:01 (now)",
           "Bulletin 4: period last week, from Sun 14 Feb 00:05 to Sun 21 Feb 00:40",
           "History: 3 days on hand, 2027-02-14 to 2027-02-21",
       }) {
    EXPECT_NE(check.errors.find(std::string(line) + "\n"), std::string::npos) << line << "\nin:\n"
                                                                              << check.errors;
  }
}

}  // namespace
}  // namespace quilbex
