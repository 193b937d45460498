// A small board in the current directory for tests.
#include "support/board_files.h"

#include <filesystem>

namespace quilbex::testing {

void WriteTestBoard(const std::vector<board::BoardUser>& users) {
  std::filesystem::create_directories("DATA");
  std::filesystem::create_directories("BULLETIN");
  board::WriteHostConfigFile(kTestHostConfigPath, "DATA\\", "BULLETIN\\");
  board::WriteUserFile(kTestUserFile, users);
}

config::ConfigRecord TestBoardConfig() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign(kTestHostConfigPath);
  return config;
}

}  // namespace quilbex::testing
