// The five temporary list files of a generation run, one per sub-bulletin A to E.
#pragma once

#include <array>

#include "config/config_record.h"
#include "console/outcome.h"
#include "host/host_config.h"

namespace quilbex::lists {

// In the current directory, by sub-bulletin A to E.
inline constexpr std::array<const char*, 5> kListFileNames = {
    "TOPUPL.$$$", "TOPDL.$$$", "TOPPOST.$$$", "TOPCALL.$$$", "TOPPCR.$$$",
};

// Ranks the users of USERS.DAT and writes all five list files, A to E.
console::Outcome BuildLists(const config::ConfigRecord& config,
                            const host::HostDirectories& directories);

// Erases the five list files, A to E; a file that is not there is no failure.
void EraseListFiles();

}  // namespace quilbex::lists
