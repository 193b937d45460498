// A small board in the current directory for tests.
#include "support/board_files.h"

#include <filesystem>

namespace quilbex::testing {

void WriteTestBoard(const std::vector<board::BoardUser>& users, const host::BoardLayout& layout,
                    std::size_t host_file_size) {
  std::filesystem::create_directories("DATA");
  std::filesystem::create_directories("BULLETIN");
  board::WriteHostConfigFile(kTestHostConfigPath, "DATA\\", "BULLETIN\\", layout, host_file_size);
  board::WriteUserFile(kTestUserFile, users, layout);
}

config::ConfigRecord TestBoardConfig() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign(kTestHostConfigPath);
  return config;
}

}  // namespace quilbex::testing
