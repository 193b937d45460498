// A small board in the current directory for tests.
#include "support/board_files.h"

namespace quilbex::testing {

void WriteTestBoard(const std::vector<board::BoardUser>& users, const host::BoardLayout& layout,
                    std::size_t host_file_size) {
  WriteBoardIn(".", users, 0, layout, host_file_size);
}

config::ConfigRecord TestBoardConfig() {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign(kTestHostConfigPath);
  return config;
}

}  // namespace quilbex::testing
