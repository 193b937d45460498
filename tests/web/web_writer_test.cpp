// A generation run that also writes the web pages: which files, their bytes, and what a
// failure or an unchanged list leaves behind.
#include "web/web_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "board/board_writer.h"
#include "config/config_file.h"
#include "driver/generation_run.h"
#include "history/history.h"
#include "output/caller_screen.h"
#include "support/board_files.h"
#include "support/caller_screens.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"
#include "web/web_page.h"

namespace quilbex::web {
namespace {

using testing::ConsoleFixture;
using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDirectory;

// The names in a web directory but the lock file a run takes there (on POSIX hosts),
// which is no page.
std::vector<std::string> SortedNames(const std::string& directory) {
  // The call is qualified to reach the support helper; unqualified it would call this function
  // again without end.
  std::vector<std::string> names = testing::SortedNames(directory);
  std::erase(names, ".quilbex.lock");
  return names;
}
using testing::WriteBytes;

// The second name holds characters that HTML must escape and JSON must give back unchanged. Two
// users are fewer than the three ranks of `WebConfig`, so the last rank of a list stays empty.
std::vector<board::BoardUser> Users() {
  return {{"SYSOP", 1234, 0, 8, 1, 0}, {"<ALICE & \"BOB\">", 10, 20, 200, 29, 0}};
}

// Bulletins 1 (A and C) and 3 (E) active, 2 inactive.
config::ConfigRecord WebConfig() {
  // The arrays count from 0 and bulletins from 1, so index 0 is bulletin 1 and index 2 is bulletin
  // 3. `Contents` is a set of bits, one for each list A to E, numbered from 1.
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength = {3, 3, 3, 3, 3};
  config.Active = {1, 0, 1, 0, 0};
  config.FileName[0].Assign("BULL1");
  config.FileName[1].Assign("BULL2");
  config.FileName[2].Assign("RATIOS");
  config.Contents[0] = config::ContentsBit(1) | config::ContentsBit(3);
  config.Contents[2] = config::ContentsBit(5);
  return config;
}

struct RunResult {
  int exit_code;
  std::string errors;
};

// 2027-01-02 22:30:05 UTC: every run of a test makes its lists at one instant.
constexpr std::chrono::sys_seconds kMade{std::chrono::seconds{1798929005}};

// The default `now` takes the count of seconds of `kMade` as local time with a zero offset, so
// local time and UTC read the same unless a test passes its own instant. The web directory goes in
// through the options and need not stand in quilbex.toml.
RunResult RunWithWebDirectory(
    const config::ConfigRecord& config, const std::string& web_directory,
    process::LocalInstant now = {std::chrono::local_seconds{kMade.time_since_epoch()}, {}}) {
  ConsoleFixture fixture("", /*interactive=*/false);
  driver::RunOptions options;
  options.web_directory = web_directory;
  options.now = now;
  int exit_code =
      ProcessExitCode(driver::RunGeneration(config, fixture.console, fixture.errors, options));
  // The error text is copied out here because the fixture ends with this function.
  return {exit_code, fixture.errors.str()};
}

TEST(WebPages, AreWrittenForEveryActiveBulletinAndOnlyThose) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  const config::ConfigRecord config = WebConfig();
  RunResult run = RunWithWebDirectory(config, scratch.File("www"));
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  // The whole directory is compared, so a file of the inactive bulletin 2 or any extra file fails
  // the test.
  EXPECT_EQ(SortedNames("www"), (std::vector<std::string>{"BULL1.html", "BULL1.json",
                                                          "RATIOS.html", "RATIOS.json",
                                                          "index.html"}));

  const nlohmann::json bull1 = nlohmann::json::parse(ReadBytes("www/BULL1.json"));
  EXPECT_EQ(bull1["bulletin"], 1);
  // The size is asserted first because the reads below index a const JSON value, where an absent
  // element is undefined behaviour and not a null.
  ASSERT_EQ(bull1["lists"].size(), 2u);
  EXPECT_EQ(bull1["lists"][0]["letter"], "A");
  EXPECT_EQ(bull1["lists"][1]["letter"], "C");
  EXPECT_EQ(bull1["lists"][0]["rows"][0]["name"], "SYSOP");
  EXPECT_EQ(bull1["lists"][0]["rows"][1]["name"], "<ALICE & \"BOB\">");
  // Two users cannot fill three ranks; the empty rank keeps its row, with a null name.
  EXPECT_EQ(bull1["lists"][0]["rows"][2]["name"], nullptr);
  // The second list is C, led by the 29 posts of the second user, not by SYSOP, so the lists are
  // each ranked on their own figure.
  EXPECT_EQ(bull1["lists"][1]["rows"][0]["value"], 29);
  EXPECT_EQ(bull1["generated_at"], "2027-01-02T22:30:05+00:00");
  // Without a quilbex.toml the board has no name, which JSON gives as null and the title below
  // shows by ending after the lists.
  EXPECT_EQ(bull1["board"], nullptr);

  const std::string page = ReadBytes("www/BULL1.html");
  EXPECT_NE(page.find("<title>Top Uploaders, Top Posters</title>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>2</td><td>&lt;ALICE &amp; &quot;BOB&quot;&gt;</td><td>10K</td></tr>"),
            std::string::npos);
  // The page's screen is the .ANS as written, laid out as a caller's terminal does.
  const std::string ans = ReadBytes("BULLETIN/BULL1.ANS");
  std::vector<const output::ListRows*> none;
  // A second page is composed from the painted .ANS alone. Only its screen block is compared,
  // because its title and lists differ from those of the real page.
  const std::string screen_only =
      ComposeWebPage("BULL1", testing::PaintCallerScreen(ans), none, {});
  // The second argument of `substr` is a length, hence the difference. The cut runs from "<pre" up
  // to but without "</pre>".
  const std::string pre = screen_only.substr(screen_only.find("<pre"),
                                             screen_only.find("</pre>") - screen_only.find("<pre"));
  EXPECT_NE(page.find(pre), std::string::npos);
}

TEST(WebPages, AnEmptyWebDirectoryWritesNoWebFile) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  // The directory exists though it is not configured, so a run that fell back on it would be
  // noticed.
  std::filesystem::create_directory("www");
  RunResult run = RunWithWebDirectory(WebConfig(), "");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_TRUE(SortedNames("www").empty());
  EXPECT_TRUE(Exists("BULLETIN/BULL1.ANS"));
  // An empty directory joined to a file name can turn into a plain relative name, so the current
  // directory is searched for stray pages too.
  for (const std::string& name : SortedNames(".")) {
    EXPECT_EQ(name.find(".html"), std::string::npos) << name;
    EXPECT_EQ(name.find(".json"), std::string::npos) << name;
  }
}

TEST(WebPages, AMissingWebDirectoryIsReportedAndTheBulletinsAreStillWritten) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*arrange)();
    const char* reason;
  };
  const Case cases[] = {
      {"missing", [] {}, "does not exist"},
      {"a file", [] { WriteBytes("www", "not a directory"); }, "is a file, not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a directory of its own, so the "www" file and the bulletins of one cannot
    // make the other pass.
    ScratchDirectory scratch;
    testing::WriteTestBoard(Users());
    c.arrange();
    RunResult run = RunWithWebDirectory(WebConfig(), "www");
    // The code is 2 although the bulletins are written: it reports the lost pages, and the files
    // checked below show that the rest of the run went on.
    EXPECT_EQ(run.exit_code, 2);
    // The name as set, as resolved (absolute), and what stands there.
    EXPECT_NE(run.errors.find("Web directory www ("), std::string::npos) << run.errors;
    // Only the end of the resolved path is matched, so the test need not know where the scratch
    // directory lies.
    EXPECT_NE(run.errors.find("www) " + std::string(c.reason)), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("[web] directory in quilbex.toml"), std::string::npos);
    EXPECT_TRUE(Exists("BULLETIN/BULL1.ANS"));
    EXPECT_TRUE(Exists("BULLETIN/RATIOS.MSG"));
  }
}

TEST(WebPages, UnchangedFilesKeepTheirDateAndChangedOnesTheirMode) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  config::ConfigRecord config = WebConfig();
  ASSERT_EQ(RunWithWebDirectory(config, "www").exit_code, 0);

  // The dates are set well back because a file rewritten within one tick of the file system's
  // clock could otherwise look untouched.
  const auto two_days_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  for (const char* name : {"www/BULL1.html", "www/BULL1.json", "www/RATIOS.html", "www/RATIOS.json"}) {
    std::filesystem::last_write_time(name, two_days_ago);
  }
  // As the file system keeps it, in its own resolution.
  const auto old_date = std::filesystem::last_write_time("www/BULL1.html");
#ifndef _WIN32
  // An unusual mode is set because a file replaced by a new one would take the default mode unless
  // the writer carries the old one over.
  std::filesystem::permissions("www/RATIOS.html", std::filesystem::perms(0640));
#endif
  // Index 4 is list E, which only bulletin 3 shows. Both runs also use the same default instant,
  // so the time printed in BULL1's files does not differ either.
  config.Title[4].Assign("Ratios of the month");  // only RATIOS changes
  ASSERT_EQ(RunWithWebDirectory(config, "www").exit_code, 0);

  EXPECT_EQ(std::filesystem::last_write_time("www/BULL1.html"), old_date);
  EXPECT_EQ(std::filesystem::last_write_time("www/BULL1.json"), old_date);
  EXPECT_NE(std::filesystem::last_write_time("www/RATIOS.html"), old_date);
  EXPECT_NE(ReadBytes("www/RATIOS.json").find("Ratios of the month"), std::string::npos);
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status("www/RATIOS.html").permissions(), std::filesystem::perms(0640));
#endif
  // Two bulletins with two files each, and index.html, make five.
  EXPECT_EQ(SortedNames("www").size(), 5u) << "no temporary file left";
}

TEST(WebPages, ABulletinWhoseWebFileCannotBeWrittenLeavesItsPairAndTheOthersAreWritten) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  // A directory cannot be replaced by a file even by a superuser, whom a read-only mode would not
  // stop, so the failure is the same on every host.
  std::filesystem::create_directory("www/BULL1.json");  // stands where a file should
  // Old text that no run would write, so any rewrite of the page shows. A page and its JSON have
  // to change together or not at all, or readers of the two would see different nights.
  WriteBytes("www/BULL1.html", "yesterday's page");
  RunResult run = RunWithWebDirectory(WebConfig(), "www");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.errors.find("Web page of bulletin 1 file"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("BULL1.json"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadBytes("www/BULL1.html"), "yesterday's page") << "the page stays with its JSON";
  // Bulletin 3 comes after the failed bulletin 1, so its files show that one failure does not end
  // the loop.
  EXPECT_TRUE(Exists("www/RATIOS.html"));
  EXPECT_TRUE(Exists("www/RATIOS.json"));
  EXPECT_TRUE(Exists("BULLETIN/BULL1.ANS"));
}

TEST(WebPages, ANameWithASeparatorWritesNothingOutsideTheWebDirectory) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  // The web directory lies one level down, so that a name climbing out of it would land in "www",
  // where the test can see it.
  std::filesystem::create_directory("www/sub");
  config::ConfigRecord config = WebConfig();
  // One name has a backslash and the other a slash, since both must be refused whichever of them
  // the host itself takes as a separator.
  config.FileName[0].Assign("..\\OUT");
  config.FileName[2].Assign("../OUT");
  RunResult run = RunWithWebDirectory(config, "www/sub");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.errors.find("Web page of bulletin 1 not written"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("Web page of bulletin 3 not written"), std::string::npos) << run.errors;
  EXPECT_EQ(SortedNames("www"), std::vector<std::string>{"sub"});
  // This catches the other outcome: on a POSIX host a backslash is an ordinary character, so
  // "..\OUT" could have become an oddly named file inside the directory.
  EXPECT_EQ(SortedNames("www/sub"), std::vector<std::string>{"index.html"});
  EXPECT_EQ(ReadBytes("www/sub/index.html").find("OUT"), std::string::npos)
      << "the index links no page that was refused";
}

// The front page is index.html: a bulletin of that name, in any case, is refused its
// page instead of losing it to the front page, and the check says so as the run does.
TEST(WebPages, ABulletinNamedIndexIsRefusedItsPageAndTheFrontPageStays) {
  // Both spellings are tried because on a file system that ignores case INDEX.html and index.html
  // are one file.
  for (const char* name : {"index", "INDEX"}) {
    SCOPED_TRACE(name);
    ScratchDirectory scratch;
    testing::WriteTestBoard(Users());
    std::filesystem::create_directory("www");
    config::ConfigRecord config = WebConfig();
    config.FileName[0].Assign(name);
    // The run gets its directory from the options, but the check is started with nothing except
    // "--check", so the directory has to stand in the settings file.
    WriteBytes("quilbex.toml", "[web]\ndirectory = \"www\"\n");
    // One string serves both the run and the check below, which holds their wording together.
    const std::string said = std::string("Web page of bulletin 1 not written: its file name ") +
                             name + " would make it index.html, the front page";
    RunResult run = RunWithWebDirectory(config, "www");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
    EXPECT_EQ(SortedNames("www"),
              (std::vector<std::string>{"RATIOS.html", "RATIOS.json", "index.html"}));
    const std::string front = ReadBytes("www/index.html");
    EXPECT_NE(front.find("href=\"RATIOS.html\""), std::string::npos) << front;
    EXPECT_EQ(front.find("href=\"index.html\""), std::string::npos) << front;
    EXPECT_TRUE(Exists(std::string("BULLETIN/") + name + ".ANS"))
        << "the bulletin itself is written";
    // The run took the configuration as an argument; the check has to find it on disk, so it is
    // saved first.
    ASSERT_TRUE(config::SaveConfig(config));
    ConsoleFixture check("", /*interactive=*/false);
    EXPECT_EQ(check.Run({"--check"}), 2);
    // The two streams are joined so the test does not depend on which of them carries the report.
    const std::string report = check.out.str() + check.errors.str();
    EXPECT_NE(report.find("PROBLEM: " + said), std::string::npos) << report;
  }
}

// The feed looks back over 14 nights: with a web directory the history keeps them, also
// where the lists themselves need only the night before.
TEST(WebPages, TheHistoryKeepsTheNightsTheFeedLooksBackOver) {
  using namespace std::chrono;
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  WriteBytes("quilbex.toml", "[bulletin.1]\nmovement = true\n");
  // `floor` drops the time of day, so adding hours below gives an exact local time on each date.
  const local_days first{floor<days>(local_seconds{kMade.time_since_epoch()})};
  // Twenty nights are more than are kept, so the count below holds only if the oldest five
  // snapshots have been removed: 20 - 15 = 5.
  for (int night = 0; night < 20; ++night) {
    RunResult run = RunWithWebDirectory(WebConfig(), "www", {first + days{night} + hours{23}, {}});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
  }
  EXPECT_EQ(SortedNames(history::kHistoryDirectory).size(), 15u) << "tonight and 14 nights before";
}

TEST(WebPages, APeriodListSaysTheInstantsItCountsBetween) {
  using namespace std::chrono;
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  // A week ago at 23:30, an hour ahead of UTC; now 23:35 at the same offset.
  const local_days today{floor<days>(local_seconds{kMade.time_since_epoch()})};
  // The offset of 60 minutes differs from the zero default, so the expected +01:00 can only come
  // from the instants given here and in the snapshot.
  const process::LocalInstant then{today - days{7} + hours{23} + minutes{30}, minutes{60}};
  const process::LocalInstant now{today + hours{23} + minutes{35}, minutes{60}};
  std::string snapshot = board::EncodeSnapshot(sys_days{(today - days{7}).time_since_epoch()},
                                               {{"SYSOP", 1000, 0, 8, 1, 0}});
  const std::string header = history::NewSnapshotBytes(then, 0);
  // `EncodeSnapshot` is given only a date, so the bytes from the year to the end of the header are
  // replaced by those of a header made for `then`, which carries the time and offset. The bytes
  // before and after that range stay, the users among them.
  snapshot.replace(history::kYearOffset, history::kSnapshotHeaderSize - history::kYearOffset,
                   header.substr(history::kYearOffset));
  std::filesystem::create_directory(history::kHistoryDirectory);
  // The file goes under the name that the history gives that day; under another name the run could
  // not match it to the start of the period.
  WriteBytes(std::string(history::kHistoryDirectory) + "/" +
                 history::SnapshotName(sys_days{(today - days{7}).time_since_epoch()}),
             snapshot);
  // Only bulletin 1 gets a period. Bulletin 3 stays all-time and serves as the counterexample at
  // the end of the test.
  WriteBytes("quilbex.toml", "[bulletin.1]\nperiod = \"7 days\"\n");
  RunResult run = RunWithWebDirectory(WebConfig(), "www", now);
  ASSERT_EQ(run.exit_code, 0) << run.errors;

  const nlohmann::json bull1 = nlohmann::json::parse(ReadBytes("www/BULL1.json"));
  const std::string day_before = history::DescribeDay(sys_days{(today - days{7}).time_since_epoch()});
  const std::string day = history::DescribeDay(sys_days{today.time_since_epoch()});
  EXPECT_EQ(bull1["generated_at"], day + "T23:35:00+01:00");
  for (const nlohmann::json& list : bull1["lists"]) {
    EXPECT_EQ(list["period"], "7 days");
    // The start is the instant stored in the snapshot, 23:30, and not 23:35, which would be
    // exactly seven days before now.
    EXPECT_EQ(list["since"], day_before + "T23:30:00+01:00");
    EXPECT_EQ(list["until"], day + "T23:35:00+01:00");
  }
  // SYSOP has 1234 uploads now and 1000 in the snapshot: 1234 - 1000 = 234.
  EXPECT_EQ(bull1["lists"][0]["rows"][0]["value"], 234) << "the uploads since then";
  const nlohmann::json ratios = nlohmann::json::parse(ReadBytes("www/RATIOS.json"));
  EXPECT_FALSE(ratios["lists"][0].contains("period")) << "an all-time list has no span";
}

// On the night a week begins its lists count from now: the span starts and ends now, as
// the check says, and does not read as "from zero".
TEST(WebPages, APeriodThatBeginsTonightSpansFromNowToNow) {
  using namespace std::chrono;
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  // The Sunday after kMade at 00:05, and the snapshot of the Saturday before at 23:30.
  local_days sunday{floor<days>(local_seconds{kMade.time_since_epoch()})};
  while (weekday{sunday} != Sunday) sunday += days{1};
  const local_days saturday = sunday - days{1};
  const process::LocalInstant then{saturday + hours{23} + minutes{30}, minutes{60}};
  // Only 35 minutes after the snapshot, but already in the new week, which is what makes the
  // period begin with this run.
  const process::LocalInstant now{sunday + minutes{5}, minutes{60}};
  const sys_days saturday_date{saturday.time_since_epoch()};
  // SYSOP stands at 1000 here and at 1234 on the board, so a list that wrongly counted from this
  // snapshot would show 234 and not an empty first rank.
  std::string snapshot = board::EncodeSnapshot(saturday_date, {{"SYSOP", 1000, 0, 8, 1, 0}});
  const std::string header = history::NewSnapshotBytes(then, 0);
  snapshot.replace(history::kYearOffset, history::kSnapshotHeaderSize - history::kYearOffset,
                   header.substr(history::kYearOffset));
  std::filesystem::create_directory(history::kHistoryDirectory);
  WriteBytes(std::string(history::kHistoryDirectory) + "/" + history::SnapshotName(saturday_date),
             snapshot);
  WriteBytes("quilbex.toml", "[bulletin.1]\nperiod = \"week\"\n");
  RunResult run = RunWithWebDirectory(WebConfig(), "www", now);
  ASSERT_EQ(run.exit_code, 0) << run.errors;

  const nlohmann::json bull1 = nlohmann::json::parse(ReadBytes("www/BULL1.json"));
  const std::string tonight =
      history::DescribeDay(sys_days{sunday.time_since_epoch()}) + "T00:05:00+01:00";
  EXPECT_EQ(bull1["generated_at"], tonight);
  for (const nlohmann::json& list : bull1["lists"]) {
    EXPECT_EQ(list["period"], "week");
    // Equal ends tell a reader that the span is empty, whereas an absent start could be taken as
    // counting from zero.
    EXPECT_EQ(list["since"], tonight);
    EXPECT_EQ(list["until"], tonight);
  }
  EXPECT_EQ(bull1["lists"][0]["rows"][0]["name"], nullptr) << "nothing counted yet";
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // The search moves on by one character after each match, so it always ends; overlapping matches
  // would count separately, but the tags searched for here cannot overlap.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Three nights of a board's callers, ranked by hand: the movement of each rank is where
// its user stood the night before, a tie taken in record order.
TEST(WebPages, EachRankMovesAsItsUserDidSinceTheNightBefore) {
  using namespace std::chrono;
  ScratchDirectory scratch;
  std::filesystem::create_directory("www");
  config::ConfigRecord config = testing::TestBoardConfig();
  // Four ranks for five callers, so each night one of them is off the list and can come in later
  // as new.
  config.ListLength = {4, 4, 4, 4, 4};
  config.Active = {1, 0, 1, 0, 0};
  config.FileName[0].Assign("CALLS");
  config.FileName[2].Assign("RATIOS");
  config.Contents[0] = config::ContentsBit(4);
  config.Contents[2] = config::ContentsBit(5);
  // Only bulletin 1 asks for movement. RATIOS does not, and the end of the test relies on that.
  WriteBytes("quilbex.toml", "keep_days = 30\n[bulletin.1]\nmovement = true\n");
  // Calls of ANN, BOB, CAT, DAN and EVE (records 2 to 6) on each night.
  struct Night {
    // In the order of `names` below, which ties each number to its user.
    std::array<int, 5> calls;
    // A number is last night's rank minus tonight's, so climbing is positive: EVE goes from 4 to 1
    // on the third night, 4 - 1 = 3. Null here means that the JSON row has no movement key at all.
    std::vector<std::pair<std::string, nlohmann::json>> ranks;  // rank 1..4: name, movement
  };
  const Night nights[] = {
      // No night before: no movement.
      {{50, 40, 30, 20, 10}, {{"ANN", nullptr}, {"BOB", nullptr}, {"CAT", nullptr}, {"DAN", nullptr}}},
      // CAT climbs past BOB; EVE comes in over DAN, who drops out.
      {{50, 40, 45, 20, 35}, {{"ANN", 0}, {"CAT", 1}, {"BOB", -1}, {"EVE", "new"}}},
      // EVE climbs to the top; CAT ties ANN and stays below her, the lower record first.
      {{50, 40, 50, 20, 60}, {{"EVE", 3}, {"ANN", -1}, {"CAT", -1}, {"BOB", -1}}},
  };
  const local_days first_day{floor<days>(local_seconds{kMade.time_since_epoch()})};
  // The nights must run in order in one scratch directory, because each run compares with the
  // history that the earlier ones left there.
  for (std::size_t n = 0; n < std::size(nights); ++n) {
    SCOPED_TRACE("night " + std::to_string(n + 1));
    const Night& night = nights[n];
    std::vector<board::BoardUser> users;
    const char* names[] = {"ANN", "BOB", "CAT", "DAN", "EVE"};
    // Everyone has 10 posts, so the ratio depends on the calls alone and the fewest calls lead:
    // EVE with 10 on night 1, then DAN with 20 on nights 2 and 3.
    for (std::size_t u = 0; u < 5; ++u) users.push_back({names[u], 0, 0, night.calls[u], 10, 0});
    testing::WriteTestBoard(users);
    RunResult run = RunWithWebDirectory(
        config, "www", {first_day + days{n} + hours{23} + minutes{30}, minutes{60}});
    ASSERT_EQ(run.exit_code, 0) << run.errors;

    const nlohmann::json calls = nlohmann::json::parse(ReadBytes("www/CALLS.json"));
    const nlohmann::json& rows = calls["lists"][0]["rows"];
    ASSERT_EQ(rows.size(), 4u);
    // The lambda is called on the spot so that `lines` can be const though it is filled in a loop.
    const std::vector<std::string> lines = [] {
      std::vector<std::string> split;
      std::string text = ReadBytes("BULLETIN/CALLS.MSG");
      // Lines end in CR LF, so the next one starts two bytes on. Text after the last line end is
      // not collected.
      for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        split.push_back(text.substr(at, end - at));
      }
      return split;
    }();
    for (std::size_t r = 0; r < 4; ++r) {
      SCOPED_TRACE(r + 1);
      EXPECT_EQ(rows[r]["name"], night.ranks[r].first);
      const nlohmann::json& movement = night.ranks[r].second;
      if (movement.is_null()) {
        EXPECT_FALSE(rows[r].contains("movement")) << rows[r].dump();
      } else {
        EXPECT_EQ(rows[r]["movement"], movement) << rows[r].dump();
      }
      // The .MSG line of the rank ends with it, in printable ASCII.
      const std::string shown = movement.is_null()           ? ""
                                : movement.is_string()       ? " new"
                                : movement.get<int>() == 0   ? " ="
                                : movement.get<int>() > 0    ? " +" + movement.dump()
                                                             : " " + movement.dump();
      // Ranks are right-aligned in two columns, so the line of rank 1 starts with " 1. ".
      const std::string line_start = (r + 1 < 10 ? " " : "") + std::to_string(r + 1) + ". " +
                                     night.ranks[r].first;
      auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind(line_start, 0) == 0;
      });
      ASSERT_NE(line, lines.end());
      // The JSON "line" is the row without its movement, so the .MSG line must be that text with
      // the mark added and nothing else changed.
      EXPECT_EQ(*line, rows[r]["line"].get<std::string>() + shown);
      EXPECT_LE(line->size(), 80u);
      // Bytes from 0x80 up fail either way: as a signed `char` they are below 0x20, as an unsigned
      // one above 0x7F.
      for (char c : *line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << *line;
    }
    // The page shows it beside the rank, with words for a screen reader.
    const std::string page = ReadBytes("www/CALLS.html");
    if (n == 2) {
      EXPECT_NE(page.find("<tr><td>1 <span class=\"mv up\" title=\"up 3 since last night\">"
                          "\u25b23</span></td><td>EVE</td>"),
                std::string::npos);
      EXPECT_NE(page.find("<td>2 <span class=\"mv down\" title=\"down 1 since last night\">"
                          "\u25bc1</span></td><td>ANN</td>"),
                std::string::npos);
      EXPECT_NE(page.find("<main class=\"lists shown\">"), std::string::npos);
      // The chart of the kept nights and tonight, its text alternative read from them.
      const std::string first = history::DescribeDay(sys_days{first_day.time_since_epoch()});
      const std::string last = history::DescribeDay(sys_days{(first_day + days{2}).time_since_epoch()});
      // The text gives each user's value on the oldest kept night and tonight, in tonight's order.
      // EVE's 10 on the first night is there although she was not on the list then.
      EXPECT_NE(page.find("1. EVE: 10 on " + first + ", 60 on " + last + ". 2. ANN: 50 on " +
                          first + ", 50 on " + last + ". "),
                std::string::npos)
          << page;
      // DAN, fifth tonight, gets no entry in the chart.
      EXPECT_EQ(Count(page, "<g class=\"legend\">"), 4u) << "one per rank of the list";
    }
    if (n == 0) {
      EXPECT_EQ(page.find("<svg"), std::string::npos) << "no chart without a night before";
    }
    // The feed: one entry per night whose first places changed, newest first.
    const std::string feed = ReadBytes("www/feed.xml");
    const std::string day2 = history::DescribeDay(sys_days{(first_day + days{1}).time_since_epoch()});
    const std::string day3 = history::DescribeDay(sys_days{(first_day + days{2}).time_since_epoch()});
    if (n == 0) {
      // The feed file exists from the first night on but has no entry, as there is no earlier
      // night whose first places could have changed.
      EXPECT_EQ(Count(feed, "<entry>"), 0u) << feed;
    }
    if (n == 2) {
      ASSERT_EQ(Count(feed, "<entry>"), 2u) << feed;
      // Night 3: EVE took the calls; night 2: DAN the ratios (10 posts in 20 calls).
      const std::size_t third = feed.find("<title>New first places on " + day3 + "</title>");
      const std::size_t second = feed.find("<title>New first places on " + day2 + "</title>");
      ASSERT_NE(third, std::string::npos) << feed;
      ASSERT_NE(second, std::string::npos) << feed;
      EXPECT_LT(third, second);
      // The searches start at the title of their own entry, so a match from an earlier entry in
      // the feed cannot count.
      EXPECT_NE(feed.find("<updated>" + day3 + "T23:30:00+01:00</updated>", third), std::string::npos);
      EXPECT_NE(feed.find(": EVE.</content>", third), std::string::npos) << feed;
      EXPECT_NE(feed.find(": DAN.</content>", second), std::string::npos) << feed;
      // ANN led the calls on nights 1 and 2, but the first night has nothing to compare with and
      // the second brought no change.
      EXPECT_EQ(feed.find("ANN.</content>"), std::string::npos) << "ANN's first place never changed hands to her";
      EXPECT_NE(ReadBytes("www/index.html").find("<a href=\"feed.xml\">"), std::string::npos);
    }
    if (n == 1) {
      EXPECT_NE(page.find(">new</span></td><td>EVE</td>"), std::string::npos);
    }
  }

  // A bulletin that does not ask for movement is byte for byte what a board without
  // history writes.
  const std::string with_history = ReadBytes("BULLETIN/RATIOS.ANS");
  std::filesystem::remove("quilbex.toml");
  ASSERT_EQ(RunWithWebDirectory(config, "www").exit_code, 0);
  EXPECT_EQ(ReadBytes("BULLETIN/RATIOS.ANS"), with_history);
  EXPECT_EQ(nlohmann::json::parse(ReadBytes("www/RATIOS.json"))["lists"][0]["rows"][0].contains(
                "movement"),
            false);
}

TEST(WebIndex, NamesEveryPageWrittenWithTheBoardAndWhenAndLinksNoOther) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(Users());
  std::filesystem::create_directory("www");
  // The same blocked name as in the earlier failure test, here to see what the index does about a
  // bulletin whose files are not written.
  std::filesystem::create_directory("www/RATIOS.json");  // RATIOS cannot be written
  // The title is set for list C alone, so list A must keep the one from the configuration, and the
  // page name joins titles from both sources.
  WriteBytes("quilbex.toml",
             "[web]\nboard = \"The <Test> Board\"\nlink = \"telnet://bbs.example.org:2323\"\n"
             "[bulletin.1]\ntitles = { C = \"Chatty & Co\" }\n");
  RunResult run = RunWithWebDirectory(WebConfig(), "www");
  EXPECT_EQ(run.exit_code, 2) << run.errors;
  const std::string index = ReadBytes("www/index.html");
  EXPECT_NE(index.find("<title>The &lt;Test&gt; Board</title>"), std::string::npos) << index;
  EXPECT_NE(index.find("<h1>The &lt;Test&gt; Board</h1>"), std::string::npos);
  EXPECT_NE(index.find("<time datetime=\"2027-01-02T22:30:05+00:00\">"), std::string::npos);
  EXPECT_NE(index.find("<li><a href=\"BULL1.html\">Top Uploaders, Chatty &amp; Co</a>"
                       "<a class=\"json\" href=\"BULL1.json\">JSON</a></li>"),
            std::string::npos)
      << index;
  // The search is for the bare name, so neither the page nor its JSON may be mentioned, not even
  // as text.
  EXPECT_EQ(index.find("RATIOS"), std::string::npos) << "a page not written is not linked";
  EXPECT_NE(index.find("<a href=\"telnet://bbs.example.org:2323\">"), std::string::npos);
  // Unlike the test of a single page, this leaves out "href=", because the index exists to link to
  // the pages.
  for (const char* outside : {"<script", "<link", "<img", "src=", "url(", "@import"}) {
    EXPECT_EQ(index.find(outside), std::string::npos) << outside;
  }
  // The page of the same bulletin is called alike, with the board's name.
  EXPECT_NE(ReadBytes("www/BULL1.html")
                .find("<title>Top Uploaders, Chatty &amp; Co \u2013 The &lt;Test&gt; Board</title>"),
            std::string::npos);
  const nlohmann::json bull1 = nlohmann::json::parse(ReadBytes("www/BULL1.json"));
  // JSON gives the name as it was set; the escaped form belongs to the HTML only.
  EXPECT_EQ(bull1["board"], "The <Test> Board");
}

}  // namespace
}  // namespace quilbex::web
