// The real binary on a board where something else stands at the name of one of its
// inputs (USERS.DAT, the host file RENEGADE.DAT, QUILBEX.CFG): a FIFO nobody writes, a
// device, a socket, a directory, a link that leads nowhere. Each row ends at once with
// exit code 2 and a message naming the file and what stands there; nothing blocks,
// yesterday's bulletins stay, and every entry of the board keeps its bytes, kind, owner
// and mode. A few damaged settings and a /C whose keys are not typed join them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board_directory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quilbex {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

// The three inputs, by their name in the board's directory and as the messages name them;
// BOARD stands for the board's absolute directory.
struct Input {
  const char* path;     // relative to the board
  const char* message;  // the start of the message, up to what stands there
  const char* then;     // what the message says next
};

const Input kUserFile = {"DATA/USERS.DAT",
                         "Cannot use the user file DATA\\USERS.DAT (BOARD/DATA/USERS.DAT): it ",
                         ". Its directory DATA\\ is the data path of RENEGADE.DAT at offset 0\n"};
const Input kHostFile = {
    "RENEGADE.DAT",
    "Cannot use the host configuration file RENEGADE.DAT (BOARD/RENEGADE.DAT): it ", "\n"};
const Input kConfigFile = {"QUILBEX.CFG", "QUILBEX.CFG (BOARD/QUILBEX.CFG) ",
                           "; it was left as it is. "};

// What a row puts at the input's name, and what the message then says of it.
struct Planted {
  const char* name;
  void (*plant)(const std::string& path);
  const char* says;
  bool needs_root;  // making a device node
};

const Planted kPlantedKinds[] = {
    {"Fifo", testing::MakeFifo, "is a FIFO, not a file", false},
    {"LinkToDevNull", [](const std::string& path) { fs::create_symlink("/dev/null", path); },
     "is a link to /dev/null, a character device, not a file", false},
    {"LinkToDevZero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
     "is a link to /dev/zero, a character device, not a file", false},
    {"DeviceNode",
     [](const std::string& path) { ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0); },
     "is a character device, not a file", true},
    {"Socket", testing::MakeSocket, "is a socket, not a file", false},
    {"Directory", [](const std::string& path) { fs::create_directory(path); },
     "is a directory, not a file", false},
    {"DanglingLink", [](const std::string& path) { fs::create_symlink("GONE.DAT", path); },
     "is a link to GONE.DAT, which does not exist", false},
};

// How a row starts the binary.
enum class Drive {
  kGeneration,         // a nightly run: no terminal at all
  kConfigurationMode,  // QUILBEX /C, standard output a terminal, standard input /dev/null
};

struct UnsafeCase {
  std::string name;
  Drive drive;
  std::string input;  // the entry the row replaces, relative to the board
  void (*plant)(const std::string& path);
  bool needs_root;
  std::vector<std::string> message_parts;
};

void PlantLoop(const std::string& path) { fs::create_symlink(fs::path(path).filename(), path); }

void PlantZeroedHostFile(const std::string& path) {
  testing::WriteBytes(path, std::string(host::kEarlyLayout.HostConfigRecordSize, '\0'));
}

void PlantHostFileWithoutMiscPath(const std::string& path) {
  ASSERT_TRUE(board::WriteHostConfigFile(path, "DATA\\", ""));
}

void LeaveAsItIs(const std::string&) {}

std::vector<UnsafeCase> AllCases() {
  std::vector<UnsafeCase> cases;
  const struct {
    const char* name;
    const Input& input;
  } inputs[] = {{"UserFile", kUserFile}, {"HostFile", kHostFile}, {"ConfigFile", kConfigFile}};
  for (const auto& input : inputs) {
    for (const Planted& planted : kPlantedKinds) {
      cases.push_back({std::string(input.name) + planted.name, Drive::kGeneration,
                       input.input.path, planted.plant, planted.needs_root,
                       {std::string(input.input.message) + planted.says + input.input.then}});
    }
  }
  cases.push_back({"ConfigFileLoopingLink", Drive::kGeneration, kConfigFile.path, PlantLoop, false,
                   {std::string(kConfigFile.message) +
                        "is a link to QUILBEX.CFG that loops back on itself" + kConfigFile.then}});
  cases.push_back({"ZeroedHostFile", Drive::kGeneration, kHostFile.path, PlantZeroedHostFile, false,
                   {"Cannot use the host configuration file RENEGADE.DAT (BOARD/RENEGADE.DAT), read as "
                    "the early layout (1993-95) (7031 bytes): the data path at offset 0 is empty"}});
  cases.push_back({"HostFileWithoutMiscPath", Drive::kGeneration, kHostFile.path,
                   PlantHostFileWithoutMiscPath, false,
                   {"the misc path at offset 41 is empty"}});
  cases.push_back({"ConfigurationModeWithKeysNotFromATerminal", Drive::kConfigurationMode, "",
                   LeaveAsItIs, false,
                   {"configuration mode reads its keys from a terminal, and standard input is "
                    "not one"}});
  return cases;
}

void PrintTo(const UnsafeCase& row, std::ostream* out) { *out << row.name; }

class UnsafeInputs : public ::testing::TestWithParam<UnsafeCase> {};

// No run may take longer; a run that blocks is killed then and fails its row.
constexpr int kRunBoundMs = 5000;

TEST_P(UnsafeInputs, EndsAtOnceNamingTheFileAndChangesNothing) {
  const UnsafeCase& row = GetParam();
  if (row.needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root makes a device node";

  // An earlier good run leaves yesterday's bulletins.
  ScratchDirectory scratch(false);
  const std::string board = scratch.path();
  testing::WriteBoardIn(board, testing::NumberedUsers("OLD", 12, 1));
  testing::WriteConfigIn(board, testing::ConfigWithBulletins({{1, "TOP", config::kAllContents}}));
  testing::ChildRun earlier = testing::RunChild({board, {}, {}, {}, {}});
  ASSERT_TRUE(earlier.exit.exited && earlier.exit.exit_code == 0) << earlier.errors;
  ASSERT_TRUE(testing::Exists(board + "/BULLETIN/TOP.ANS"));

  if (!row.input.empty()) {
    const std::string path = board + "/" + row.input;
    fs::remove(path);
    row.plant(path);
  }
  const testing::FileSnapshot files = testing::SnapshotFiles(board);
  const testing::FileSnapshot kinds = testing::SnapshotKinds(board);

  testing::ChildOptions options;
  options.directory = board;
  if (row.drive == Drive::kConfigurationMode) {
    options.arguments = {"/C"};
    options.output_on_terminal = true;
  }
  const auto started = std::chrono::steady_clock::now();
  testing::ChildRun run = testing::RunChild(options, kRunBoundMs);
  const auto took = std::chrono::steady_clock::now() - started;

  ASSERT_TRUE(run.exit.exited) << "ended by signal " << run.exit.signal << "\n" << run.errors;
  EXPECT_EQ(run.exit.exit_code, 2) << run.errors;
  EXPECT_LT(took, std::chrono::milliseconds(kRunBoundMs));
  for (std::string part : row.message_parts) {
    if (std::size_t at = part.find("BOARD"); at != std::string::npos) part.replace(at, 5, board);
    EXPECT_NE(run.errors.find(part), std::string::npos)
        << "missing \"" << part << "\" in:\n" << run.errors;
  }
  EXPECT_EQ(testing::DescribeChanges(files, testing::SnapshotFiles(board)), "");
  EXPECT_EQ(testing::DescribeChanges(kinds, testing::SnapshotKinds(board)), "");
  EXPECT_TRUE(testing::LeftoverFiles(board).empty())
      << "left behind: " << ::testing::PrintToString(testing::LeftoverFiles(board));
}

INSTANTIATE_TEST_SUITE_P(Planted, UnsafeInputs, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<UnsafeCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace quilbex
