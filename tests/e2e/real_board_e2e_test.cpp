// The real binary on a real Renegade 1.25 board: the board's own RENEGADE.DAT and
// USERS.DAT, found through drive C: in a tree whose names differ in case from the ones the
// board stores, and the bulletins written into the board's own misc directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_record.h"
#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/samples.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

config::ConfigRecord AllListsIn(const std::string& host_config_path) {
  return testing::ConfigWithBulletins({{1, "TOPUSERS", config::kAllContents}}, host_config_path);
}

class RealBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    samples_ = testing::SamplesDirectory();
    if (samples_.empty()) GTEST_SKIP() << testing::kNoSamplesMessage;
    // The board names C:\RENEGADE\DATA\ and C:\RENEGADE\MISC\.
    fs::create_directories(drive_.File("Renegade/data"));
    fs::create_directories(drive_.File("Renegade/Misc"));
    WriteBytes(drive_.File("Renegade/renegade.dat"),
               ReadBytes(samples_ + "/renegade-1.25/RENEGADE.DAT"));
    WriteBytes(drive_.File("Renegade/data/users.dat"),
               ReadBytes(samples_ + "/renegade-1.25/USERS.DAT"));
    testing::WriteConfigIn(work_.path(), AllListsIn("C:\\RENEGADE\\RENEGADE.DAT"));
  }

  testing::ChildRun Run(bool with_drive) {
    testing::ChildOptions options;
    options.directory = work_.path();
    if (with_drive) options.environment.push_back("QUILBEX_DRIVE_C=" + drive_.path());
    else options.environment.push_back("QUILBEX_DRIVE_C");
    return testing::RunChild(options);
  }

  std::string samples_;
  ScratchDirectory drive_{false};
  ScratchDirectory work_{false};
};

TEST_F(RealBoard, GenerationRunWritesIntoTheBoardsMiscDirectory) {
  testing::ChildRun run = Run(true);
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::string ans = ReadBytes(drive_.File("Renegade/Misc/TOPUSERS.ANS"));
  const std::string msg = ReadBytes(drive_.File("Renegade/Misc/TOPUSERS.MSG"));
  // Records 0 and 1 are the template and the sysop: nobody is ranked.
  std::size_t nobody = 0;
  for (std::size_t at = msg.find("<Nobody>"); at != std::string::npos;
       at = msg.find("<Nobody>", at + 1)) {
    ++nobody;
  }
  EXPECT_EQ(nobody, 5u * 10u) << msg;
  EXPECT_EQ(msg.find("RENEGADE SYSOP"), std::string::npos);
  EXPECT_EQ(msg.find("USERNAME"), std::string::npos);
  EXPECT_TRUE(testing::LeftoverFiles(work_.path()).empty());

  // The same empty lists from a board of the early layout give the same bytes.
  ScratchDirectory early(false);
  testing::WriteBoardIn(early.path(), {});
  config::ConfigRecord config = AllListsIn(testing::kBoardHostConfig);
  testing::WriteConfigIn(early.path(), config);
  testing::ChildOptions options;
  options.directory = early.path();
  testing::ChildRun early_run = testing::RunChild(options);
  ASSERT_EQ(early_run.exit.exit_code, 0) << early_run.errors;
  EXPECT_EQ(ReadBytes(early.File("BULLETIN/TOPUSERS.ANS")), ans);
  EXPECT_EQ(ReadBytes(early.File("BULLETIN/TOPUSERS.MSG")), msg);
}

TEST_F(RealBoard, WithoutTheDriveVariableTheRunNamesIt) {
  testing::ChildRun run = Run(false);
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 2);
  EXPECT_NE(run.errors.find("QUILBEX_DRIVE_C"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("C:\\RENEGADE\\RENEGADE.DAT"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(drive_.File("Renegade/Misc/TOPUSERS.ANS")));
}

}  // namespace
}  // namespace quilbex
