// A small board in the current directory for tests: RENEGADE.DAT naming DATA\ and
// BULLETIN\, and DATA/USERS.DAT from a list of users.
#pragma once

#include <string>
#include <vector>

#include "board/board_writer.h"
#include "config/config_record.h"
#include "support/board_directory.h"

namespace quilbex::testing {

inline constexpr const char* kTestHostConfigPath = kBoardHostConfig;
inline constexpr const char* kTestUserFile = kBoardUserFile;

// Writes the board in the layout of a generation (RENEGADE.DAT of `host_file_size` bytes
// when given); records 0 and 1 are the template and the sysop, `users` follow.
void WriteTestBoard(const std::vector<board::BoardUser>& users,
                    const host::BoardLayout& layout = host::kEarlyLayout,
                    std::size_t host_file_size = 0);

// The default configuration pointing at the test board.
config::ConfigRecord TestBoardConfig();

}  // namespace quilbex::testing
