// The five temporary list files of a generation run, one per sub-bulletin A to E.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "config/config_record.h"
#include "console/outcome.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "lists/ranking.h"

namespace quilbex::lists {

// In the current directory, by sub-bulletin A to E.
inline constexpr std::array<const char*, 5> kListFileNames = {
    "TOPUPL.$$$", "TOPDL.$$$", "TOPPOST.$$$", "TOPCALL.$$$", "TOPPCR.$$$",
};

// The name shown for an empty rank.
inline constexpr std::string_view kNobodyName = "<Nobody>";

// Names and dots fill this many characters.
constexpr std::size_t kNameFieldWidth = 40;

// Names of the listed users by record number, as stored.
using ListedNames = std::map<std::uint32_t, std::string>;

// Appends the value of a rank as list 1..5 (A..E) writes it: "1234K" for uploads and
// downloads, "17" for posts and calls, "0.13" for the post/call ratio (two decimals,
// halves rounded up, worked out on the exact fraction).
void WriteRankValue(std::string& out, int sub_bulletin, const RankValue& value);

// Appends the line of rank `rank` of list 1..5: coloured rank, name, dot leader and
// value, ending in CR LF. Every byte of the name is written as it is.
void WriteListLine(std::string& out, const config::ConfigRecord& config, int rank,
                   int sub_bulletin, const RankEntry& entry, std::string_view name);

// Reads back the names of the users that any of the tables lists, each once.
console::Outcome ReadListedNames(host::UserFile& file, const RankTables& tables,
                                 ListedNames& names);

// The bytes of list file 1..5: the header box, one line per rank 1..N, and ESC "[0m"
// with no line end.
std::string ComposeList(const config::ConfigRecord& config, int sub_bulletin,
                        const RankTable& table, const ListedNames& names);

// Writes list file 1..5 whole into the current directory.
console::Outcome BuildList(const config::ConfigRecord& config, int sub_bulletin,
                           const RankTable& table, const ListedNames& names);

// Ranks the users of USERS.DAT in one pass and writes all five list files, A to E.
// Fails, before any list is written, when the user file cannot be opened or read.
console::Outcome BuildLists(const config::ConfigRecord& config,
                            const host::HostDirectories& directories);

// Erases the five list files, A to E; a file that is not there is no failure.
void EraseListFiles();

}  // namespace quilbex::lists
