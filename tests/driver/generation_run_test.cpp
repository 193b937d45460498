// A whole generation run in-process: every bulletin byte, the screen at the end, and what
// each failure leaves behind.
#include "driver/generation_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "files/files.h"
#include "host/board_layout.h"
#include "support/board_files.h"
#include "support/console_fixture.h"
#include "support/platform.h"
#include "support/samples.h"
#include "support/temp_dir.h"

namespace quilbex::driver {
namespace {

// The temporary list files the run once wrote beside QUILBEX.CFG: none may appear now.
constexpr const char* kListFileNames[] = {"TOPUPL.$$$", "TOPDL.$$$", "TOPPOST.$$$",
                                          "TOPCALL.$$$", "TOPPCR.$$$"};

using board::BoardUser;
using testing::ConsoleFixture;
using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

// The colour sequences of the worked examples, by attribute.
std::string Color(int attribute) {
  // Each sequence here is 10 bytes long, which the byte counts of the worked examples (162 for a
  // box, 92 for a rank line) build on. The leading 1 or 0 is the bright bit of the foreground:
  // 0x0A gives 1;32, 0x02 gives 0;32.
  switch (attribute) {
    case 0x02: return "\x1b[0;32;40m";
    case 0x07: return "\x1b[0;37;40m";
    case 0x08: return "\x1b[1;30;40m";
    case 0x0A: return "\x1b[1;32;40m";
    case 0x0F: return "\x1b[1;37;40m";
    case 0x1F: return "\x1b[1;37;44m";
    case 0x71: return "\x1b[0;34;47m";
  }
  // ADD_FAILURE marks the test failed but lets it go on, so an unlisted attribute shows up both as
  // this message and as a byte mismatch further on.
  ADD_FAILURE() << "no sequence for attribute " << attribute;
  return {};
}

// The header box of style 2 as its worked example builds it; `colors` false gives the
// .MSG form.
std::string Style2Box(const std::string& title, bool colors = true) {
  auto c = [&](int attribute) { return colors ? Color(attribute) : std::string(); };
  // The edge is two longer than the title because the middle row puts one space on each side of
  // it. "Top Posters" has 11 characters, so its edge has 13.
  std::string edge(title.size() + 2, '\xC4');
  // Colour codes are repeated even where the colour does not change, since the comparison is byte
  // for byte. The box ends in LF, CR, LF after the corner, not in two CR LF pairs. For "Top
  // Posters" the three rows come to 47, 67 and 48 bytes, 162 in all.
  return c(0x0F) + "\xDA" + c(0x0F) + edge + c(0x0F) + "\xBF\r\n" +
         c(0x07) + "\xB3" + c(0x07) + " " + c(0x1F) + title + c(0x07) + " " + c(0x07) + "\xB3\r\n" +
         c(0x08) + "\xC0" + c(0x08) + edge + c(0x08) + "\xD9\n\r\n";
}

// One rank line in the default colours, as the 92-byte worked example builds it.
std::string Line(const std::string& rank, const std::string& name, const std::string& value,
                 bool colors = true) {
  auto c = [&](int attribute) { return colors ? Color(attribute) : std::string(); };
  // Name and dots together fill 40 columns: "SYSOP" gets 35 dots. The test on the length keeps the
  // unsigned subtraction from wrapping round for a longer name, which gets no dots.
  std::string dots(name.size() < 40 ? 40 - name.size() : 0, '.');
  return c(0x02) + rank + ". " + c(0x0A) + name + c(0x08) + dots + c(0x0F) + " " + value + "\r\n";
}

const std::string kReset = "\x1b[0m";

// Bulletin 1 holds A and C, bulletin 3 holds E, bulletin 5 nothing; 2 and 4 are inactive.
config::ConfigRecord WholeRunConfig() {
  config::ConfigRecord config = testing::TestBoardConfig();
  config.HeaderStyleNumber = 2;
  // One length for each list, A to E in order: list A is cut to 2 rows, C to 1 and E to 2. The
  // expected bulletins depend on these numbers.
  config.ListLength = {2, 10, 1, 10, 2};
  // Bulletin 3 holds 2 rather than 1 and is still expected to be written, so the run must not
  // compare the flag with 1.
  config.Active = {1, 0, 2, 0, 1};
  config.FileName[0].Assign("BULL1");
  config.FileName[2].Assign("RATIOS");
  config.FileName[4].Assign("EMPTY");
  config.FileName[3].Assign("OLD4");
  // The bits hold a set, not a sequence: C is named first here, yet the expected bulletin shows A
  // before C.
  config.Contents[0] = config::ContentsBit(3) | config::ContentsBit(1);  // typed "CA"
  config.Contents[2] = config::ContentsBit(5);
  // The inactive bulletin has a name and every list, so nothing but its Active flag of 0 keeps its
  // old files from being overwritten.
  config.Contents[3] = config::kAllContents;
  return config;
}

std::vector<BoardUser> WholeRunUsers() {
  // Both ratios end in a 5 at the third decimal, so they tell rounding up apart from cutting off
  // or rounding half to even, which would show 0.12 and 0.14.
  BoardUser sysop{"SYSOP", 1234, 0, 8, 1, 0};        // E 1/8 = 0.125 shows 0.13
  BoardUser alice{"ALICE", 0, 0, 200, 29, 0};        // E 29/200 = 0.145 shows 0.15
  // Without the deleted flag this user would lead the uploaders with 5000, the posters with 100
  // and the ratios with 100/50 = 2.00. The expected lists leave the name out of all three.
  BoardUser gone{"GONE", 5000, 9000, 50, 100, board::kDeleted};
  return {sysop, alice, gone};
}

std::string SaveAndRead(const config::ConfigRecord& config) {
  EXPECT_TRUE(config::SaveConfig(config));
  return ReadBytes(config::kConfigFileName);
}

TEST(GenerationRun, WritesEveryActiveBulletinByteForByte) {
  // The paths below are relative, so the scratch directory has to stand before the board, the
  // configuration or a bulletin is written.
  ScratchDirectory scratch;
  testing::WriteTestBoard(WholeRunUsers());
  SaveAndRead(WholeRunConfig());
  WriteBytes("BULLETIN/OLD4.ANS", "old four");
  WriteBytes("BULLETIN/OLD4.MSG", "old four msg");

  ConsoleFixture fixture;
  ASSERT_EQ(fixture.Run({}), 0) << fixture.errors.str();

  // ALICE has uploaded nothing, and a count of zero earns no rank: the second of the two rows is
  // filled with <Nobody> instead of her name.
  std::string list_a = Style2Box("Top Uploaders") + Line(" 1", "SYSOP", "1234K") +
                       Line(" 2", "<Nobody>", "0K") + kReset;
  std::string list_c = Style2Box("Top Posters") + Line(" 1", "ALICE", "29") + kReset;
  std::string list_e = Style2Box("Top Post/Call Ratios") + Line(" 1", "ALICE", "0.15") +
                       Line(" 2", "SYSOP", "0.13") + kReset;
  // These two sizes check the helpers themselves against the worked examples. A slip in Style2Box
  // or Line stops the test here, before it can look like a fault in the bulletins.
  ASSERT_EQ(Style2Box("Top Posters").size(), 162u);
  ASSERT_EQ(Line(" 1", "SYSOP", "1234K").size(), 92u);

  // The .ANS form begins with the clear-screen sequence and puts a line end after the colour reset
  // of each list. The .MSG form begins with @7 and has neither colours nor resets.
  EXPECT_EQ(ReadBytes("BULLETIN/BULL1.ANS"), "\x1b[2J" + list_a + "\r\n" + list_c + "\r\n");
  EXPECT_EQ(ReadBytes("BULLETIN/BULL1.MSG"),
            "@7" + Style2Box("Top Uploaders", false) + Line(" 1", "SYSOP", "1234K", false) +
                Line(" 2", "<Nobody>", "0K", false) + "\r\n" + Style2Box("Top Posters", false) +
                Line(" 1", "ALICE", "29", false) + "\r\n");
  EXPECT_EQ(ReadBytes("BULLETIN/RATIOS.ANS"), "\x1b[2J" + list_e + "\r\n");
  EXPECT_EQ(ReadBytes("BULLETIN/RATIOS.MSG"),
            "@7" + Style2Box("Top Post/Call Ratios", false) + Line(" 1", "ALICE", "0.15", false) +
                Line(" 2", "SYSOP", "0.13", false) + "\r\n");
  // An active bulletin without any list is still written. Its .ANS is the clear-screen sequence
  // alone, while its .MSG still gets a line end after @7.
  EXPECT_EQ(ReadBytes("BULLETIN/EMPTY.ANS"), "\x1b[2J");
  EXPECT_EQ(ReadBytes("BULLETIN/EMPTY.MSG"), "@7\r\n");

  EXPECT_EQ(ReadBytes("BULLETIN/OLD4.ANS"), "old four") << "inactive: left as it was";
  EXPECT_EQ(ReadBytes("BULLETIN/OLD4.MSG"), "old four msg");
  // The lock file, where the host has one, is not a bulletin.
  std::vector<std::string> names = testing::SortedNames("BULLETIN");
  // The lock file is taken out before counting because not every host leaves one; the count of 8
  // then holds on each.
  std::erase(names, std::string(files::kLockFileName));
  EXPECT_EQ(names.size(), 8u) << "three bulletins of two files, the two old files, nothing else";
  for (const char* list : kListFileNames) EXPECT_FALSE(Exists(list)) << list;
}

TEST(GenerationRun, EndsWithTheCompletionTextBellPauseAndCursorOnRow18) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(WholeRunUsers());
  SaveAndRead(WholeRunConfig());
  ConsoleFixture fixture;
  // "BBS" is no option word, so the run is the same generation run as with no argument.
  ASSERT_EQ(fixture.Run({"BBS"}), 0);
  const console::Screen& screen = fixture.screen;
  // The text is 20 characters wide and sits in columns 28 to 47. ScreenText takes the row first
  // and then the columns, whereas Screen::At takes the column first.
  EXPECT_EQ(quilbex::testing::ScreenText(screen, 17, 28, 47), "\xFE OutPut Completed \xFE");
  // The coloured bar is wider than the text: 27 blanks, the 20 characters and 6 more blanks make
  // 53 columns, each with the same attribute.
  for (int column = 1; column <= 53; ++column) {
    EXPECT_EQ(screen.At(column, 17).attribute, 137) << "column " << column;
  }
  EXPECT_EQ(quilbex::testing::ScreenText(screen, 17, 1, 27), std::string(27, ' '));
  EXPECT_EQ(quilbex::testing::ScreenText(screen, 17, 48, 53), std::string(6, ' '));
  EXPECT_EQ(quilbex::testing::ScreenText(screen, 13, 3, 9), "Quilbex") << "the splash stays";
  EXPECT_EQ(screen.BellCount(), 1);
  // The fixture's clock records the waits, so the pause is checked by its length and by there
  // being exactly one.
  EXPECT_EQ(fixture.clock.waits_ms, std::vector<int>{2000});
  EXPECT_EQ(screen.Row(), 18);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(GenerationRun, WithoutATerminalDoesNotPause) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(WholeRunUsers());
  SaveAndRead(WholeRunConfig());
  ConsoleFixture fixture("", /*interactive=*/false);
  ASSERT_EQ(fixture.Run({}), 0);
  EXPECT_TRUE(fixture.clock.waits_ms.empty());
  EXPECT_EQ(fixture.errors.str(), "");
  EXPECT_TRUE(Exists("BULLETIN/BULL1.ANS"));
}

TEST(GenerationRun, NoActiveBulletinStillRanksAndCompletes) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(WholeRunUsers());
  // The test configuration is used unchanged: this test counts on it having no active bulletin.
  config::ConfigRecord config = testing::TestBoardConfig();
  SaveAndRead(config);
  ConsoleFixture fixture;
  ASSERT_EQ(fixture.Run({}), 0);
  for (const char* list : kListFileNames) EXPECT_FALSE(Exists(list)) << list;
  EXPECT_EQ(quilbex::testing::ScreenText(fixture.screen, 17, 28, 47), "\xFE OutPut Completed \xFE");
}

TEST(GenerationRun, NeverWritesTheConfigurationFile) {
  ScratchDirectory scratch;
  testing::WriteTestBoard(WholeRunUsers());
  std::string before = SaveAndRead(WholeRunConfig());
  ConsoleFixture fixture;
  ASSERT_EQ(fixture.Run({}), 0);
  EXPECT_EQ(ReadBytes(config::kConfigFileName), before);
}

// One row for each failure a generation run can meet: the exit code, a piece of the
// message, and what stays as it was.
struct FaultCase {
  const char* name;
  // Called once the board and the old bulletins exist but before the configuration is saved, so a
  // case may change the record, the files or both. It is a plain function pointer, so the lambdas
  // in the table cannot capture anything.
  void (*arrange)(config::ConfigRecord& config);
  int exit_code;
  const char* message;  // nullptr: no message expected
  bool bulletin1_kept;  // the old BULL1.MSG is still there
  bool ratios_written;  // the other active bulletin was written
};

void NoChange(config::ConfigRecord&) {}

// Two kinds of failure stand here. A fault in the host configuration or the user file stops the
// run before any bulletin, so both old ones stay. A fault in one bulletin costs that bulletin
// alone, though the exit code is still 2.
const FaultCase kFaultCases[] = {
    {"no host configuration path", [](config::ConfigRecord& c) { c.HostConfigPath.Assign(""); },
     2, "No host configuration file is set", true, false},
    {"host configuration file missing",
     [](config::ConfigRecord& c) { c.HostConfigPath.Assign("NOWHERE\\RENEGADE.DAT"); }, 2,
     "NOWHERE\\RENEGADE.DAT", true, false},
    {"host configuration shorter than one record",
     [](config::ConfigRecord&) { WriteBytes("RENEGADE.DAT", std::string(7030, '\0')); }, 2,
     "7030 bytes", true, false},
    {"host path on an unmapped drive",
     [](config::ConfigRecord& c) { c.HostConfigPath.Assign("Y:\\RENEGADE.DAT"); }, 2,
     testing::UnmappedDriveReason("QUILBEX_DRIVE_Y"), true, false},
    {"USERS.DAT missing", [](config::ConfigRecord&) { std::filesystem::remove("DATA/USERS.DAT"); },
     2, "USERS.DAT", true, false},
    {"USERS.DAT is a directory",
     [](config::ConfigRecord&) {
       // The file has to go first, because create_directory fails where a regular file has the
       // name. The path then exists but cannot be read as a user file.
       std::filesystem::remove("DATA/USERS.DAT");
       std::filesystem::create_directory("DATA/USERS.DAT");
     },
     2, "USERS.DAT", true, false},
    {"bulletin cannot be written",
     [](config::ConfigRecord&) {
       // Removing a file that is not there is no error, so this works whether or not the board has
       // one. With a directory in the place of the .ANS, the old .MSG must stay too: the two files
       // of a bulletin change together or not at all.
       std::filesystem::remove("BULLETIN/BULL1.ANS");
       std::filesystem::create_directory("BULLETIN/BULL1.ANS");
     },
     2, "BULL1", true, true},
    {"header style outside 1 to 10", [](config::ConfigRecord& c) { c.HeaderStyleNumber = 11; }, 0,
     nullptr, false, true},
    {"nothing wrong", NoChange, 0, nullptr, false, true},
};

TEST(GenerationRun, EachFailureIsReportedAndLeavesTheLastGoodBulletins) {
  struct Streams {
    const char* name;
    bool interactive;
    bool errors_kept;  // standard error sent to a log by the scheduled line
  };
  // Each of the nine cases runs once for each of these three set-ups, because where a message goes
  // depends on both flags: to the screen, to standard error or to both.
  for (const Streams streams : {Streams{" (terminal)", true, false},
                                Streams{" (terminal, 2>>QUILBEX.LOG)", true, true},
                                Streams{" (no terminal)", false, false}}) {
    const bool interactive = streams.interactive;
    for (const FaultCase& c : kFaultCases) {
      SCOPED_TRACE(std::string(c.name) + streams.name);
      ScratchDirectory scratch;
      testing::WriteTestBoard(WholeRunUsers());
      config::ConfigRecord config = WholeRunConfig();
      // Bulletin 5 is switched off and bulletin 3 gets a plain 1, leaving BULL1 and RATIOS as the
      // pair whose fates the table tells apart.
      config.Active = {1, 0, 1, 0, 0};
      WriteBytes("BULLETIN/RATIOS.ANS", "last good ratios");
      WriteBytes("BULLETIN/RATIOS.MSG", "last good ratios msg");
      WriteBytes("BULLETIN/BULL1.MSG", "last good bulletin 1");
      // This must come after the old bulletins are written and before the save: later, a changed
      // path would not reach the saved configuration.
      c.arrange(config);
      SaveAndRead(config);

      ConsoleFixture fixture("", interactive, {}, true, streams.errors_kept);
      EXPECT_EQ(fixture.Run({}), c.exit_code) << fixture.errors.str();
      // A long message runs on over several rows. Joining the full 80 columns of rows 17 to 20
      // lets the search find a piece that is split at a row's end.
      std::string shown = quilbex::testing::ScreenText(fixture.screen, 17, 1, 80) + quilbex::testing::ScreenText(fixture.screen, 18, 1, 80) +
                          quilbex::testing::ScreenText(fixture.screen, 19, 1, 80) + quilbex::testing::ScreenText(fixture.screen, 20, 1, 80);
      if (c.message != nullptr) {
        if (interactive) {
          EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
          // On a terminal the message is repeated on standard error just when that stream is kept
          // elsewhere; otherwise it would appear twice on the same screen. Comparing two truth
          // values checks both directions.
          EXPECT_EQ(fixture.errors.str().find(c.message) != std::string::npos, streams.errors_kept)
              << fixture.errors.str();
          EXPECT_EQ(fixture.screen.At(1, 17).attribute, kFailureAttribute);
          EXPECT_EQ(fixture.clock.waits_ms, std::vector<int>{2000});
          EXPECT_EQ(fixture.screen.BellCount(), 1);
        } else {
          EXPECT_NE(fixture.errors.str().find(c.message), std::string::npos)
              << fixture.errors.str();
        }
        EXPECT_EQ(shown.find("OutPut Completed"), std::string::npos);
      } else {
        EXPECT_NE(shown.find("\xFE OutPut Completed \xFE"), std::string::npos);
        EXPECT_EQ(fixture.errors.str(), "");
      }
      // This holds in both directions: the old text must be there when the case says it is kept,
      // and must be gone when it does not.
      EXPECT_EQ(ReadBytes("BULLETIN/BULL1.MSG") == "last good bulletin 1", c.bulletin1_kept);
      if (!c.ratios_written) {
        EXPECT_EQ(ReadBytes("BULLETIN/RATIOS.ANS"), "last good ratios");
        EXPECT_EQ(ReadBytes("BULLETIN/RATIOS.MSG"), "last good ratios msg");
      } else {
        // The clear-screen sequence is 4 bytes long and opens every new .ANS, so it is enough to
        // tell a fresh file from "last good ratios".
        EXPECT_EQ(ReadBytes("BULLETIN/RATIOS.ANS").substr(0, 4), "\x1b[2J")
            << "the other bulletin is still written";
      }
      for (const char* list : kListFileNames) EXPECT_FALSE(Exists(list)) << list;
      // A name with ".quilbex-" in it would be a half-finished write. Even the run that fails on
      // BULL1.ANS has to clear up after itself.
      for (const auto& entry : std::filesystem::directory_iterator("BULLETIN")) {
        EXPECT_EQ(entry.path().filename().string().find(".quilbex-"), std::string::npos)
            << "temporary file left: " << entry.path();
      }
    }
  }
}

// A USERS.DAT that holds no whole record is no board's: the night refuses it and the
// check calls it a problem. A last record cut short is ranked by neither and warned of by
// both; a board of records 0 and 1 alone is a valid empty board.
TEST(GenerationRun, UserFileSizesInTheNightAndTheCheck) {
  // The expected texts below hold this size as plain numbers, 1567 bytes and 1566 for one byte
  // less, so a change of the layout must be carried into them.
  const std::size_t record = host::kEarlyLayout.UserRecordSize;
  struct Case {
    const char* name;
    std::size_t bytes;   // of USERS.DAT: its first bytes, with records 0 and 1 of a board
    bool refused;        // by the night (2) and the check (PROBLEM, 2)
    const char* says;    // in the night's message and the check's line; "" for nothing
  };
  // Records are numbered from 0. With two whole records and 433 bytes more, the piece that is cut
  // short is record 2; with three whole ones it is record 3.
  const Case cases[] = {
      {"empty", 0, true,
       "): it is empty, less than one user record of the early layout (1993-95), 1567 bytes, so "
       "it holds no user; nothing was written. Restore the board's USERS.DAT, or correct the "
       "data path"},
      {"1000 bytes", 1000, true, "): it has 1000 bytes, less than one user record of "},
      {"one byte short of a record", record - 1, true, "): it has 1566 bytes, less than one "},
      {"record 0 alone", record, false, ""},
      {"records 0 and 1", 2 * record, false, ""},
      {"records 0 and 1 and 433 bytes", 2 * record + 433, false,
       ") ends 433 bytes into record 2; that part is ignored"},
      {"three records and 433 bytes", 3 * record + 433, false,
       ") ends 433 bytes into record 3; that part is ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    testing::WriteTestBoard({});
    std::string users = ReadBytes("DATA/USERS.DAT");
    // An empty board already has records 0 and 1, so the smaller sizes cut it down and the larger
    // ones add 'Z' bytes at the end.
    users.resize(c.bytes, 'Z');
    WriteBytes("DATA/USERS.DAT", users);
    config::ConfigRecord config = WholeRunConfig();
    // One row and the callers list alone keep the expected bulletin down to a single box and one
    // <Nobody> line.
    config.ListLength = {1, 1, 1, 1, 1};
    config.Contents[0] = config::ContentsBit(4);
    SaveAndRead(config);
    const std::string says(c.says);

    ConsoleFixture check;
    // The check runs before the night, on a board that no run has written to yet. A warning leaves
    // its exit code at 0; a problem makes it 2.
    EXPECT_EQ(check.Run({"--check"}), c.refused ? 2 : 0) << check.out.str();
    const std::string report = check.out.str();
    const std::size_t line = says.empty() ? std::string::npos : report.find(says);
    if (says.empty()) {
      EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
    } else {
      ASSERT_NE(line, std::string::npos) << report;
      // Steps back from the text found to the start of its line, whose first word is the verdict.
      // If the line is the first of the report, rfind gives npos, and adding 1 wraps it to 0, the
      // right start.
      const std::size_t start = report.rfind('\n', line) + 1;
      EXPECT_EQ(report.substr(start, report.find(' ', start) - start),
                c.refused ? "PROBLEM:" : "WARNING:")
          << report;
    }

    ConsoleFixture night("", false);
    ASSERT_EQ(night.Run({}), c.refused ? 2 : 0) << night.errors.str();
    const std::string errors = night.errors.str();
    if (says.empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_NE(errors.find(says), std::string::npos) << errors;
      // Searching backwards from position 0 can match at the very start alone, so the message must
      // open with these words. Comparing with 0u does the rest.
      EXPECT_EQ(errors.rfind(c.refused ? "Quilbex: Cannot rank the user file "
                                       : "Quilbex: warning: the user file ",
                             0),
                0u)
          << errors;
    }
    if (c.refused) {
      EXPECT_FALSE(Exists("BULLETIN/BULL1.ANS")) << "no list of nobody is written";
    } else {
      // A board with no one to rank is no failure: its bulletin is written with a <Nobody> row.
      EXPECT_EQ(ReadBytes("BULLETIN/BULL1.ANS"),
                "\x1b[2J" + Style2Box("Top Callers") + Line(" 1", "<Nobody>", "0") + kReset + "\r\n");
    }
  }
}

// The warning stands under the completion text on the screen of a terminal.
TEST(GenerationRun, APartialLastRecordIsWarnedOfUnderTheCompletionText) {
  ScratchDirectory scratch;
  testing::WriteTestBoard({});
  WriteBytes("DATA/USERS.DAT", ReadBytes("DATA/USERS.DAT") + std::string(433, 'Z'));
  SaveAndRead(WholeRunConfig());
  ConsoleFixture fixture;
  ASSERT_EQ(fixture.Run({}), 0) << fixture.errors.str();
  // The warning takes the row below the completion text and runs on into the next, so the first
  // row shows how it begins and the two joined show how it ends.
  const std::string row = testing::ScreenText(fixture.screen, kCompletionRow + 1, 1, 80);
  EXPECT_EQ(row.rfind("Warning: the user file ", 0), 0u) << row;
  const std::string rows = row + testing::ScreenText(fixture.screen, kCompletionRow + 2, 1, 80);
  EXPECT_NE(rows.find(") ends 433 bytes into record 2; that part is ignored"), std::string::npos)
      << rows;
  EXPECT_EQ(fixture.screen.At(1, kCompletionRow + 1).attribute, kFailureAttribute);
  // With a terminal the warning belongs on the screen alone; standard error stays empty.
  EXPECT_EQ(fixture.errors.str(), "");
}

}  // namespace
}  // namespace quilbex::driver

namespace quilbex::driver {
namespace {

// A Renegade 1.x RENEGADE.DAT, written by the board itself, names the board's own drive:
// unmapped here, the run says which variable to set and writes nothing.
TEST(GenerationRun, LaterBoardGenerationNamesItsOwnUnmappedDrive) {
  const std::string samples = testing::SamplesDirectory();
  // The samples may be absent on a machine. GTEST_SKIP leaves the test at once, so it is reported
  // as skipped, not as passed.
  if (samples.empty()) GTEST_SKIP() << testing::kNoSamplesMessage;
  struct Case {
    const char* release;
    const char* user_file;
    const char* variable;
  };
  // The variable's last letter is the drive of the path in the sample: F: asks for
  // QUILBEX_DRIVE_F, C: for QUILBEX_DRIVE_C.
  const Case cases[] = {{"renegade-1.20", "F:\\RG\\DATA\\USERS.DAT", "QUILBEX_DRIVE_F"},
                        {"renegade-1.25", "C:\\RENEGADE\\DATA\\USERS.DAT", "QUILBEX_DRIVE_C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    // A mapping set on the machine that runs the tests would make the drive resolve and the
    // expected failure vanish.
    testing::UnsetEnvironment(c.variable);
    ScratchDirectory scratch;
    testing::WriteTestBoard(WholeRunUsers());
    // Replaces the host file of the test board, so this has to follow WriteTestBoard. The board's
    // own DATA/USERS.DAT is still there, and the run must not turn to it when the path in the
    // sample cannot be reached.
    testing::WriteBytes("RENEGADE.DAT",
                        testing::ReadBytes(samples + "/" + c.release + "/RENEGADE.DAT"));
    SaveAndRead(WholeRunConfig());
    ConsoleFixture fixture("", /*interactive=*/false);
    EXPECT_EQ(fixture.Run({}), 2);
    // The message must name both the file that was wanted and the variable to set; either one
    // alone would leave the reader guessing.
    for (const char* part : {c.user_file, testing::UnmappedDriveReason(c.variable)}) {
      EXPECT_NE(fixture.errors.str().find(part), std::string::npos) << fixture.errors.str();
    }
    EXPECT_FALSE(Exists("BULLETIN/BULL1.ANS"));
    for (const char* list : kListFileNames) EXPECT_FALSE(Exists(list)) << list;
  }
}

}  // namespace
}  // namespace quilbex::driver
