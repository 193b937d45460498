// A user's name holding control bytes, in every output of a run: the .ANS and the .MSG
// bulletins, the web page, its JSON and --show each show every control byte of the name as
// one "?", every rank line is there, and no line is wider than 79 columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "config/config_file.h"
#include "driver/generation_run.h"
#include "driver/show_bulletin.h"
#include "support/board_files.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace quilbex::driver {
namespace {

using testing::ReadBytes;

// A name as stored, and as every output shows it.
struct NameCase {
  std::string stored;
  std::string shown;
};

// "Uxx" + the byte + "Z" for every control byte, then the sequences a caller may pick,
// and a damaged record's name of 60 characters.
std::vector<NameCase> NameCases() {
  std::vector<NameCase> cases;
  char tag[8];
  for (int byte = 0; byte < 0x20; ++byte) {
    std::snprintf(tag, sizeof tag, "U%02X", byte);
    cases.push_back({std::string(tag) + static_cast<char>(byte) + "Z", std::string(tag) + "?Z"});
  }
  cases.push_back({"U7F\x7FZ", "U7F?Z"});
  cases.push_back({"CLEAR \x1B[2J SCREEN", "CLEAR ?[2J SCREEN"});
  cases.push_back({"RED \x1B[0;31m NAME", "RED ?[0;31m NAME"});
  cases.push_back({"TITLE \x1B]0;x\x07 SET", "TITLE ?]0;x? SET"});
  cases.push_back({"CR\r\nLF", "CR??LF"});
  cases.push_back(
      {"EOF\x1A\x1A"
       "AFTER",
       "EOF??AFTER"});
  cases.push_back({std::string(60, 'L'), std::string(36, 'L')});
  return cases;
}

// The visible width of a bulletin line: its colour sequences take no column.
std::size_t Columns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
      while (at < line.size() && line[at] != 'm' && line[at] != 'J') ++at;
      continue;
    }
    ++columns;
  }
  return columns;
}

// The bytes below 32 in `text` other than CR and LF, and ESC where it starts a colour
// sequence or the clear screen.
std::string StrayControls(std::string_view text) {
  std::string stray;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\r' || byte == '\n' || (byte >= 0x20 && byte != 0x7F)) continue;
    if (byte == 0x1B && at + 1 < text.size() && text[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';')) {
        ++end;
      }
      if (end < text.size() && (text[end] == 'm' || text[end] == 'J')) continue;
    }
    stray += std::to_string(byte) + " at " + std::to_string(at) + "; ";
  }
  return stray;
}

TEST(ShownNames, EachControlByteInEveryOutput) {
  testing::ScratchDirectory scratch;
  const std::vector<NameCase> names = NameCases();
  std::vector<board::BoardUser> users;
  // Ranked in this order: calls 100, 99, ...
  for (std::size_t i = 0; i < names.size(); ++i) {
    users.push_back({names[i].stored, 0, 0, static_cast<std::int32_t>(100 - i), 0, 0});
  }
  users.push_back({"PLAIN", 0, 0, 1, 0, 0});
  testing::WriteTestBoard(users);
  config::ConfigRecord config = testing::TestBoardConfig();
  config.ListLength = {3, 3, 3, 60, 3};
  config.Active = {1, 0, 0, 0, 0};
  config.FileName[0].Assign("NAMES");
  config.Contents[0] = config::ContentsBit(4);
  ASSERT_TRUE(config::SaveConfig(config));
  std::filesystem::create_directory("www");
  testing::ConsoleFixture fixture("", /*interactive=*/false);
  RunOptions options;
  options.web_directory = "www";
  ASSERT_EQ(ProcessExitCode(RunGeneration(config, fixture.console, fixture.errors, options)), 0)
      << fixture.errors.str();
  std::ostringstream shown, show_errors;
  ASSERT_EQ(ProcessExitCode(ShowBulletins("NAMES", shown, show_errors)), 0) << show_errors.str();

  const std::string ans = ReadBytes("BULLETIN/NAMES.ANS");
  const std::string msg = ReadBytes("BULLETIN/NAMES.MSG");
  const std::string page = ReadBytes("www/NAMES.html");
  const std::string json = ReadBytes("www/NAMES.json");
  struct Output {
    const char* name;
    std::string text;
  };
  const Output outputs[] = {
      {".ANS", ans}, {".MSG", msg}, {"web page", page}, {"JSON", json}, {"--show", shown.str()}};
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.name);
    EXPECT_EQ(StrayControls(output.text), "");
    for (std::size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE("rank " + std::to_string(i + 1) + ": " + names[i].shown);
      // Every shown name is ASCII: the same bytes in UTF-8.
      EXPECT_NE(output.text.find(names[i].shown), std::string::npos);
    }
    // Rank 41, after every one of them, is there too.
    EXPECT_NE(output.text.find("PLAIN"), std::string::npos);
  }
  // Every rank's line, in order, each within 79 columns, and the list's reset at the end.
  std::size_t from = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].shown);
    char rank[24];
    std::snprintf(rank, sizeof rank, "%2zu. ", i + 1);
    const std::size_t at = msg.find(std::string(rank) + names[i].shown + ".", from);
    ASSERT_NE(at, std::string::npos) << msg;
    from = at;
  }
  std::istringstream lines(ans);
  for (std::string line; std::getline(lines, line, '\n');) {
    SCOPED_TRACE(line);
    EXPECT_LE(Columns(line.substr(0, line.find('\r'))), 79u);
  }
  EXPECT_EQ(ans.substr(ans.size() - 6), "\x1b[0m\r\n");
}

}  // namespace
}  // namespace quilbex::driver
