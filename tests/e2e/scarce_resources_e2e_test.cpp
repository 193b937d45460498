// The real binary where the system gives less than it asks for: threads that cannot be
// started, a directory that cannot be synced. Each ends with the right exit code and says
// why; nothing ends in silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;

// The shim that makes chosen calls fail, and what it needs beside the sanitizers.
std::vector<std::string> Fault(const std::string& fault) {
  return {std::string("LD_PRELOAD=") + QUILBEX_FAULT_SHIM, "QUILBEX_TEST_FAULT=" + fault,
          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
}

// A board large enough to be ranked by several threads, with two bulletins.
std::string WriteLargeBoard(const testing::ScratchDirectory& scratch) {
  const std::string dir = fs::canonical(scratch.path()).string();
  testing::WriteBoardIn(dir, testing::NumberedUsers("USER", 40, 1), 12000);
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins({{1, "TOP", config::kAllContents},
                                                            {3, "CALLS", config::ContentsBit(4)}}));
  return dir;
}

// A ranking thread the system will not start: those that did start rank every block, and
// the bulletins are those of a run that had all its threads.
TEST(ScarceResources, RankingThreadsThatCannotStartLeaveTheWorkToTheOthers) {
  testing::ScratchDirectory plain(false);
  const std::string expected_dir = WriteLargeBoard(plain);
  testing::ChildRun full = testing::RunChild({expected_dir, {}, {}, {}, {}});
  ASSERT_TRUE(full.exit.exited && full.exit.exit_code == 0) << full.errors;
  const testing::FileSnapshot expected = testing::SnapshotBulletins(expected_dir);
  for (const char* fault : {"thread:1+:EAGAIN", "thread:2+:EAGAIN"}) {
    SCOPED_TRACE(fault);
    testing::ScratchDirectory scratch(false);
    const std::string dir = WriteLargeBoard(scratch);
    testing::ChildRun run = testing::RunChild({dir, {}, Fault(fault), {}, {}});
    ASSERT_TRUE(run.exit.exited) << "ended by signal " << run.exit.signal << ": " << run.errors;
    EXPECT_EQ(run.exit.exit_code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(testing::DescribeChanges(expected, testing::SnapshotBulletins(dir)), "");
  }
}

// The renames are done but the bulletin directory cannot be synced: the run says so,
// naming the bulletins put in place there, and ends with 2.
TEST(ScarceResources, ADirectoryThatCannotBeSyncedIsReported) {
  testing::ScratchDirectory scratch(false);
  const std::string dir = fs::canonical(scratch.path()).string();
  testing::WriteBoardIn(dir, testing::NumberedUsers("USER", 12, 1));
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins({{1, "TOP", config::kAllContents}}));
  testing::ChildRun run = testing::RunChild({dir, {}, Fault("dirsync:1+:EIO"), {}, {}});
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 2) << run.errors;
  EXPECT_NE(run.errors.find("Bulletin 1 file "), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("it was put in place, but its directory could not be synced "
                            "(Input/output error): a power cut now could bring the old file back"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(testing::ReadBytes(dir + "/BULLETIN/TOP.ANS").substr(0, 4), "\x1b[2J");
}

}  // namespace
}  // namespace quilbex
