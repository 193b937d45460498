// The real binary told by quilbex.toml to write web pages: each active bulletin appears
// there as NAME.html and NAME.json beside its .ANS and .MSG; a web directory that is not
// there is a failure of the night that leaves the bulletins written.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDirectory;

void WriteWebBoardIn(const std::string& dir, const std::string& settings) {
  testing::WriteBoardIn(dir, {{"CALLER", 5, 0, 10, 0, 0}, {"OTHER", 9, 0, 3, 0, 0}});
  testing::WriteConfigIn(dir, testing::ConfigWithBulletins({{1, "TOPS", config::kAllContents}}));
  testing::WriteBytes(dir + "/quilbex.toml", settings);
}

TEST(WebE2E, TheWebDirectoryOfTheSettingsGetsEachBulletinAsPageAndJson) {
  ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  WriteWebBoardIn(dir, "[web]\ndirectory = \"www\"\nboard = \"Night Owl\"\n");
  fs::create_directory(dir + "/www");

  testing::ChildRun run = testing::RunChild({dir, {}, {"QUILBEX_DRIVE_C"}, {}, {}});
  ASSERT_TRUE(run.exit.exited);
  ASSERT_EQ(run.exit.exit_code, 0) << run.errors;
  // The lock a run takes there keeps two boards that share it from mixing their pages.
  EXPECT_EQ(testing::SortedNames(dir + "/www"),
            (std::vector<std::string>{".quilbex.lock", "TOPS.html", "TOPS.json", "index.html"}));
  const nlohmann::json lists = nlohmann::json::parse(ReadBytes(dir + "/www/TOPS.json"));
  ASSERT_TRUE(lists.contains("lists")) << lists.dump();
  EXPECT_NE(lists.dump().find("CALLER"), std::string::npos) << lists.dump();
  EXPECT_EQ(lists["board"], "Night Owl");
  // The host's clock, with its offset from UTC.
  EXPECT_TRUE(std::regex_match(lists["generated_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << lists["generated_at"];
  const std::string page = ReadBytes(dir + "/www/TOPS.html");
  EXPECT_NE(page.find("<title>Top Uploaders, Top Downloaders, Top Posters, Top Callers, Top "
                      "Post/Call Ratios \u2013 Night Owl</title>"),
            std::string::npos)
      << page.substr(0, 400);
  EXPECT_NE(ReadBytes(dir + "/www/index.html").find("href=\"TOPS.html\""), std::string::npos);
  EXPECT_NE(page.find("CALLER"), std::string::npos);
  // Beside the web files, the board's own bulletins as without [web].
  EXPECT_TRUE(fs::exists(dir + "/BULLETIN/TOPS.ANS"));
  EXPECT_TRUE(fs::exists(dir + "/BULLETIN/TOPS.MSG"));
}

TEST(WebE2E, AMissingWebDirectoryFailsTheNightButTheBulletinsAreWritten) {
  ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  WriteWebBoardIn(dir, "[web]\ndirectory = \"www\"\n");

  testing::ChildRun run = testing::RunChild({dir, {}, {"QUILBEX_DRIVE_C"}, {}, {}});
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 2) << run.errors;
  EXPECT_NE(run.errors.find("www"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(dir + "/www"));
  EXPECT_TRUE(fs::exists(dir + "/BULLETIN/TOPS.ANS"));
  EXPECT_TRUE(fs::exists(dir + "/BULLETIN/TOPS.MSG"));
}

// Each problem of the night is a line of its own, the bulletins' and the web pages'.
TEST(WebE2E, ABulletinAndAWebFailureAreALineEach) {
  ScratchDirectory scratch(/*enter=*/false);
  const std::string dir = fs::canonical(scratch.path()).string();
  WriteWebBoardIn(dir, "[web]\ndirectory = \"www\"\n");
  fs::remove_all(dir + "/BULLETIN");

  testing::ChildRun run = testing::RunChild({dir, {}, {"QUILBEX_DRIVE_C"}, {}, {}});
  ASSERT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.exit_code, 2) << run.errors;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < run.errors.size();) {
    const std::size_t end = run.errors.find('\n', at);
    lines.push_back(run.errors.substr(at, end - at));
    at = end == std::string::npos ? run.errors.size() : end + 1;
  }
  ASSERT_EQ(lines.size(), 2u) << run.errors;
  EXPECT_EQ(lines[0].rfind("Quilbex: Bulletin directory ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Quilbex: ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("www"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace quilbex
