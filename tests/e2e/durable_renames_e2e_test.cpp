// The renames of a nightly run last: each directory a file was renamed into is synced once,
// after its last rename, so a power cut after the run cannot bring yesterday's file back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "support/board_directory.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;

// The calls a run made, as `strace -y` prints them, one a line.
std::vector<std::string> TracedCalls(const std::string& dir, const std::string& calls) {
  const std::string trace = dir + ".trace";
  testing::ShellRun run = testing::RunShell(
      "cd " + testing::ShellQuote(dir) + " && QUILBEX_DRIVE_C=" + testing::ShellQuote(dir) +
      // A leak check cannot run under a tracer; the sanitizer build would fail for that.
      " ASAN_OPTIONS=detect_leaks=0 strace -f -y -qq -o " + testing::ShellQuote(trace) +
      " -e trace=" + calls + " " + testing::ShellQuote(QUILBEX_BINARY) + " </dev/null 2>&1");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::istringstream lines(testing::ReadBytes(trace));
  fs::remove(trace);
  std::vector<std::string> traced;
  for (std::string line; std::getline(lines, line);) traced.push_back(line);
  return traced;
}

TEST(DurableRenames, EachDirectoryIsSyncedOnceAfterItsLastRename) {
  if (!testing::CommandAvailable("strace")) GTEST_SKIP() << "strace is not installed";
  testing::ScratchDirectory scratch(false);
  const std::string dir = fs::canonical(scratch.path()).string();
  testing::WriteBoardIn(dir, testing::NumberedUsers("USER", 12, 1));
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins({{1, "TOP", config::kAllContents},
                                                            {3, "CALLS", config::ContentsBit(4)}}));
  fs::create_directory(dir + "/web");
  // A period keeps a history: tonight's snapshot is renamed into quilbex-history too.
  testing::WriteBytes(dir + "/quilbex.toml",
                      "[bulletin.3]\nperiod = \"week\"\n[web]\ndirectory = \"web\"\n");
  // Yesterday's bulletins stand there: they are exchanged with the new ones.
  testing::WriteBytes(dir + "/BULLETIN/TOP.ANS", "yesterday");

  const std::vector<std::string> calls =
      TracedCalls(dir, "fsync,fdatasync,sync,syncfs,rename,renameat,renameat2");
  for (const std::string directory : {"/BULLETIN", "/quilbex-history", "/web"}) {
    SCOPED_TRACE(directory);
    const std::string held = "<" + dir + directory + ">";
    int last_rename = -1;
    std::vector<int> syncs;
    for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
      const std::string& call = calls[i];
      if (call.find("rename") != std::string::npos && call.find(held + ", \"") != std::string::npos &&
          call.find(") = 0") != std::string::npos) {
        last_rename = i;
      }
      if (call.find("sync(") != std::string::npos && call.find(held + ")") != std::string::npos) {
        syncs.push_back(i);
      }
    }
    std::string all;
    for (const std::string& call : calls) all += call + "\n";
    ASSERT_GE(last_rename, 0) << "no file was renamed into it:\n" << all;
    ASSERT_EQ(syncs.size(), 1u) << "synced once:\n" << all;
    EXPECT_GT(syncs[0], last_rename) << "after its last rename:\n" << all;
  }
  EXPECT_EQ(testing::ReadBytes(dir + "/BULLETIN/TOP.ANS").substr(0, 4), "\x1b[2J");
}

}  // namespace
}  // namespace quilbex
