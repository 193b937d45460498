// The mistakes of a sysop's first night, run as the nightly job runs the binary (no
// terminal): each message names the directory or file absolutely and says what to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using testing::WriteBytes;

// Both function pointers are filled from lambdas without captures, so a case can hold no state of
// its own. Each gets the directory as an argument because it is created per case, long after this
// table is built.
struct FirstNightCase {
  const char* name;
  // Sets up the board in `directory` (absolute, as the run sees it).
  void (*arrange)(const std::string& directory);
  std::vector<std::string> (*message_parts)(const std::string& directory);
};

config::ConfigRecord OneBulletin(const std::string& host_config_path) {
  return testing::ConfigWithBulletins({{1, "BULL1", config::kAllContents}}, host_config_path);
}

// A path of exactly 40 characters, all QUILBEX.CFG can hold: a longer one was cut there.
constexpr char kCutPath[] = "BBS/RENEGADE/NODES/MAIN/DATA/RENEGADE.DA";
// sizeof also counts the closing NUL, so the array is 41 bytes for 40 characters. Editing the path
// to another length stops the build, since the case below needs a full field.
static_assert(sizeof(kCutPath) - 1 == 40);

const FirstNightCase kCases[] = {
    {"started where there is no QUILBEX.CFG",
     [](const std::string&) {},
     [](const std::string& dir) -> std::vector<std::string> {
       // Adjacent literals join before the + operators apply, so these two lines make one part and
       // the list holds three.
       return {"there is no QUILBEX.CFG in " + dir + ", so there is nothing to do here; "
               "nothing was written.",
               "(cron: cd DIRECTORY && quilbex; systemd: WorkingDirectory=DIRECTORY)",
               "To set up a board in " + dir + ", run quilbex /C there on a terminal."};
     }},
    {"no host configuration file set",
     [](const std::string& dir) {
       testing::WriteConfigIn(dir, OneBulletin(""));
     },
     [](const std::string& dir) -> std::vector<std::string> {
       return {"No host configuration file is set in QUILBEX.CFG (" + dir + "/QUILBEX.CFG)",
               "run quilbex /C in that directory and enter the path of the board's RENEGADE.DAT"};
     }},
    {"a long Linux path cut to the 40 characters of its field",
     [](const std::string& dir) {
       testing::WriteBoardIn(dir, {});
       // The board does exist in this directory, but not under the cut path, hence the "No such
       // file or directory" expected below.
       testing::WriteConfigIn(dir, OneBulletin(kCutPath));
     },
     [](const std::string& dir) -> std::vector<std::string> {
       return {std::string(kCutPath) + " (" + dir + "/" + kCutPath + "): No such file or directory",
               "QUILBEX.CFG holds at most 40 characters of this path",
               "(QUILBEX_DRIVE_C=/long/linux/path) and enter C:\\RENEGADE\\RENEGADE.DAT"};
     }},
    {"the host file is not where QUILBEX.CFG says",
     [](const std::string& dir) {
       testing::WriteConfigIn(dir, OneBulletin("NOWHERE\\RENEGADE.DAT"));
     },
     [](const std::string& dir) -> std::vector<std::string> {
       // The path appears twice: as stored, with its backslash, and resolved below the directory
       // with forward slashes.
       return {"NOWHERE\\RENEGADE.DAT (" + dir + "/NOWHERE/RENEGADE.DAT)"};
     }},
    {"USERS.DAT missing",
     [](const std::string& dir) {
       testing::WriteBoardIn(dir, {});
       testing::WriteConfigIn(dir, OneBulletin(testing::kBoardHostConfig));
       // This has to follow WriteBoardIn, so that the user file is the one thing missing from an
       // otherwise complete board.
       fs::remove(dir + "/" + testing::kBoardUserFile);
     },
     [](const std::string& dir) -> std::vector<std::string> {
       return {"DATA\\USERS.DAT (" + dir + "/DATA/USERS.DAT)"};
     }},
    {"a bulletin that cannot be written",
     [](const std::string& dir) {
       testing::WriteBoardIn(dir, {});
       testing::WriteConfigIn(dir, OneBulletin(testing::kBoardHostConfig));
       // A directory under the bulletin's own name blocks the write even for root, which
       // permission bits would not. create_directory makes only the last level, so BULLETIN must
       // already be there from WriteBoardIn.
       fs::create_directory(dir + "/BULLETIN/BULL1.ANS");
     },
     [](const std::string& dir) -> std::vector<std::string> {
       return {"BULLETIN\\BULL1.ANS (" + dir + "/BULLETIN/BULL1.ANS)"};
     }},
};

TEST(FirstNight, EachMistakeNamesTheAbsolutePlaceAndTheFix) {
  for (const FirstNightCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch(/*enter=*/false);
    // The directory as the run sees it, links resolved.
    const std::string directory = fs::canonical(scratch.path()).string();
    c.arrange(directory);
    // Taken after arrange, so that the files a case sets up do not count as changes made by the
    // run.
    const testing::FileSnapshot before = testing::SnapshotKinds(directory);
    testing::ChildRun run = testing::RunChild({directory, {}, {"QUILBEX_DRIVE_C"}, {}, {}});
    // The exit code means something only after a normal exit. A failure here ends the whole test,
    // while a failed EXPECT below lets the remaining cases run.
    ASSERT_TRUE(run.exit.exited);
    EXPECT_EQ(run.exit.exit_code, 2);
    EXPECT_EQ(testing::DescribeChanges(before, testing::SnapshotKinds(directory)), "")
        << "a failed first night changes no file";
    // Each part is searched for separately, so neither their order nor the text between them is
    // checked.
    for (const std::string& part : c.message_parts(directory)) {
      EXPECT_NE(run.errors.find(part), std::string::npos) << part << "\nin: " << run.errors;
    }
  }
}

}  // namespace
}  // namespace quilbex
