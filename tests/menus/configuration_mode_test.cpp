// Whole configuration mode through the driver: key scripts and the QUILBEX.CFG they leave.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "config/config_file.h"
#include "config/config_record.h"
#include "menus/screen_expect.h"
#include "driver/program.h"
#include "support/temp_dir.h"

namespace quilbex::menus {
namespace {

using quilbex::testing::Key;
namespace scan = console::scan;

// F1 to F10 have consecutive scan codes, which makes F7 0x41, the letter A. The scripts below rely
// on such matches: PgDn is 0x51 or Q, Home 0x47 or G, and Del 0x53 or S.
constexpr std::uint8_t kF7 = scan::kF1 + 6;

// The record QUILBEX.CFG holds before each script: bulletin 1 active with everything.
config::ConfigRecord StartingConfig() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign("C:\\BBS\\RENEGADE.DAT");
  config.Active[0] = 1;
  config.Contents[0] = config::kAllContents;
  config.FileName[0].Assign("TOPS");
  return config;
}

std::string Bytes(const config::ConfigRecord& config) {
  config::ConfigRecordBytes bytes = config::EncodeConfigRecord(config);
  return std::string(bytes.begin(), bytes.end());
}

// The caller creates this and RunConfigurationMode fills it in, so the terminal outlives the run
// and its screen and unread keys can be examined afterwards.
struct ModeRun {
  int exit_code = 0;
  std::string file;  // QUILBEX.CFG afterwards
  quilbex::testing::ConsoleFixture terminal;
};

// Writes `starting` as QUILBEX.CFG in a scratch directory and runs QUILBEX /C on `keys`.
void RunConfigurationMode(const std::string& keys, const std::string& starting, ModeRun& run) {
  quilbex::testing::ScratchDirectory directory;
  quilbex::testing::WriteBytes(directory.File("QUILBEX.CFG"), starting);
  run.terminal.keyboard.Add(keys);
  std::ostringstream out, errors;
  run.exit_code = driver::RunProgram({"/C"}, run.terminal.console, out, errors);
  run.file = quilbex::testing::ReadBytes(directory.File("QUILBEX.CFG"));
}

struct ModeCase {
  const char* name;
  std::string keys;
  std::function<void(config::ConfigRecord&)> change;  // what the script does to the record
};

TEST(ConfigurationMode, KeyScriptsLeaveTheseRecords) {
  // The global screen asks for the path, the header style and then the rank, name, point and score
  // colors. The path of 12 + 40 characters is cut to 40, which leaves 28 of the X's. Numbers keep
  // their low byte, so 256 is stored as 0 and -1 as 255. An empty line or "ten" does not count as
  // a number, and the same field takes the next line. In the sub menu the first q goes back and
  // the second one saves.
  const ModeCase cases[] = {
      {"q saves unchanged", "q", [](config::ConfigRecord&) {}},
      {"invalid keys ignored", "70xz\x1b\r q", [](config::ConfigRecord&) {}},
      {"n clears a bulletin", "1nq",
       [](config::ConfigRecord& c) {
         c.Active[0] = 0;
         c.Contents[0] = 0;
         c.FileName[0].Assign("N/A");
       }},
      {"e d c b a", "2ye d c b a\rbul2\rq",
       [](config::ConfigRecord& c) {
         c.Active[1] = 1;
         c.Contents[1] = config::kAllContents;
         c.FileName[1].Assign("BUL2");
       }},
      {"a,c,e and a 9-character name cut to 8", "5Ya,c,e\rtoppost12\rQ",
       [](config::ConfigRecord& c) {
         c.Active[4] = 1;
         c.Contents[4] = config::ContentsBit(1) | config::ContentsBit(3) | config::ContentsBit(5);
         c.FileName[4].Assign("TOPPOST1");
       }},
      {"host path upper-cased and cut to 40, 3 4 stores 3",
       "g" + std::string("d:\\renegade\\") + std::string(40, 'x') + "\r3 4\r15\r0\r31\r7\rq",
       [](config::ConfigRecord& c) {
         c.HostConfigPath.Assign("D:\\RENEGADE\\" + std::string(28, 'X'));
         c.HeaderStyleNumber = 3;
         c.RankColor = 15;
         c.NameColor = 0;
         c.PointColor = 31;
         c.ScoreColor = 7;
       }},
      {"Enter alone, 256, -1, $1F and an invalid token", "G\r\r\r2\r256\r-1\r$1F\rten\r10\rq",
       [](config::ConfigRecord& c) {
         c.HostConfigPath.Assign("");
         c.HeaderStyleNumber = 2;
         c.RankColor = 0;
         c.NameColor = 255;
         c.PointColor = 31;
         c.ScoreColor = 10;
       }},
      {"sub-bulletins A and E, then back and quit", "sa0\rmy title\re255\r\rqq",
       [](config::ConfigRecord& c) {
         c.ListLength[0] = 0;
         c.Title[0].Assign("my title");
         c.ListLength[4] = 255;
         c.Title[4].Assign("");
       }},
      {"PgDn acts as Q", Key(scan::kPageDown), [](config::ConfigRecord&) {}},
      {"Home acts as G", Key(scan::kHome) + "p\r9\r1\r2\r3\r4\r" + Key(scan::kPageDown),
       [](config::ConfigRecord& c) {
         c.HostConfigPath.Assign("P");
         c.HeaderStyleNumber = 9;
         c.RankColor = 1;
         c.NameColor = 2;
         c.PointColor = 3;
         c.ScoreColor = 4;
       }},
      {"Del acts as S, F7 as A, PgDn back", Key(scan::kDelete) + Key(kF7) + "20\rUp\r" +
                                                 Key(scan::kPageDown) + "q",
       [](config::ConfigRecord& c) {
         c.ListLength[0] = 20;
         c.Title[0].Assign("Up");
       }},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    config::ConfigRecord expected = StartingConfig();
    c.change(expected);
    ModeRun run;
    RunConfigurationMode(c.keys, Bytes(StartingConfig()), run);
    EXPECT_EQ(run.exit_code, 0);
    // The whole file is compared, so a script that also changed a field it should leave alone
    // fails here.
    EXPECT_EQ(run.file, Bytes(expected));
    EXPECT_EQ(run.terminal.keyboard.Remaining(), 0u);
  }
}

TEST(ConfigurationMode, BulletinAnswersReachTheirBytes) {
  ModeRun run;
  RunConfigurationMode("3yE D C B A\rbul3\rq", Bytes(config::CreateDefaultConfig()), run);
  // This has to stop the test, because the lines below index into the file.
  ASSERT_EQ(run.file.size(), config::kConfigRecordSize);
  EXPECT_EQ(run.file[config::kActiveOffset + 2], 1);
  // Sub-bulletins A to E use bits 1 to 5, not 0 to 4: 2 + 4 + 8 + 16 + 32 = 0x3E.
  EXPECT_EQ(run.file[config::kContentsOffset + 2], 0x3E);
  // A file name takes 9 bytes, a length byte and room for 8 characters, so bulletin 3 starts 2 * 9
  // bytes in. The literal is split because B is a hex digit and would otherwise be read as part of
  // the \x04 escape.
  EXPECT_EQ(run.file.substr(config::kFileNameOffset + 2 * 9, 5), std::string("\x04" "BUL3", 5));
}

TEST(ConfigurationMode, QRewritesALongerFileAs261Bytes) {
  ModeRun run;
  // The 39 extra bytes must be gone afterwards, so saving has to replace the file and not just
  // overwrite its beginning.
  RunConfigurationMode("q", Bytes(StartingConfig()) + std::string(39, 'z'), run);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.file, Bytes(StartingConfig()));
}

TEST(ConfigurationMode, WithoutQNothingIsSavedAndTheBreakGives255) {
  ModeRun run;
  // The script clears bulletin 1 and answers all the global questions, then runs out of keys in
  // the menu. The changes exist only in memory at that point, and the file must keep its old
  // bytes.
  RunConfigurationMode("1nG\r5\r1\r1\r1\r1\r", Bytes(StartingConfig()), run);
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.file, Bytes(StartingConfig()));
}

TEST(ConfigurationMode, MenusShowNewValuesAtOnce) {
  ModeRun run;
  // There is no q at the end, so the run stops while the menu waits for a key and the screen still
  // shows that menu. The letters b and d appear in their own places, with dashes for A, C and E.
  RunConfigurationMode("4ybd\rnew\r", Bytes(StartingConfig()), run);
  testing::ExpectRow(run.terminal.screen, 11, "[4]  Yes   -B/-D-     NEW", 3);
  testing::ExpectRow(run.terminal.screen, 18, "Enter your choice \xAF ", 9);

  ModeRun sub;
  // This script ends inside the sub menu, which must already show the new length and title. The
  // title keeps its case, unlike a bulletin file name.
  RunConfigurationMode("sc0\rNobody Here\r", Bytes(StartingConfig()), sub);
  testing::ExpectCells(sub.terminal.screen, 10, 1, "[C]   0", 3);
  testing::ExpectCells(sub.terminal.screen, 10, 13, "Nobody Here", 3);
  testing::ExpectRow(sub.terminal.screen, 16, "Enter your choice \xAF ", 9);
}

TEST(ConfigurationMode, LowerCaseKeysOpenTheirScreens) {
  ModeRun run;
  // The script ends right after the menu key, so the screen opened by it is what remains to be
  // checked.
  RunConfigurationMode("s", Bytes(StartingConfig()), run);
  testing::ExpectRow(run.terminal.screen, 2, "   Quilbex - Sub Config Menu   ", 113);

  ModeRun global;
  RunConfigurationMode("g", Bytes(StartingConfig()), global);
  testing::ExpectRow(global.terminal.screen, 1,
                     "Enter your RENEGADE Path-Name, Including filename.", 9);
}

}  // namespace
}  // namespace quilbex::menus
