// A whole board in a directory of its own, for runs of the real binary there: the host
// record, USERS.DAT, QUILBEX.CFG, and snapshots of every file to compare before and after.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board/board_writer.h"
#include "config/config_record.h"
#include "host/board_layout.h"

namespace quilbex::testing {

// Relative to the board's directory, which is the run's current directory.
inline constexpr const char* kBoardHostConfig = "RENEGADE.DAT";
inline constexpr const char* kBoardUserFile = "DATA/USERS.DAT";
inline constexpr const char* kBoardBulletins = "BULLETIN";

// `count` users named PREFIX01, PREFIX02, ... whose counts follow `variant`, so two
// variants give two boards with other names and other lists.
std::vector<board::BoardUser> NumberedUsers(const std::string& prefix, int count, int variant);

// Writes DIR/RENEGADE.DAT (naming DATA\ and BULLETIN\), DIR/DATA/USERS.DAT and creates
// DIR/BULLETIN/, in the layout of a generation (RENEGADE.DAT of `host_file_size` bytes
// when given). `blank_records` zero records follow the users as a hole in the file: a
// large board that costs no disk space (zero records are valid, unranked users).
void WriteBoardIn(const std::string& directory, const std::vector<board::BoardUser>& users,
                  std::uint64_t blank_records = 0,
                  const host::BoardLayout& layout = host::kEarlyLayout,
                  std::size_t host_file_size = 0);

// Replaces DIR/DATA/USERS.DAT by renaming a new file over it, as a board that rewrites
// its user file whole would.
void ReplaceUserFileIn(const std::string& directory, const std::vector<board::BoardUser>& users,
                       std::uint64_t blank_records = 0);

// One active bulletin of a configuration: its number (1 to 5), file name and lists.
struct ActiveBulletin {
  int number;
  const char* file_name;
  std::uint8_t contents;
};

// The default configuration naming `host_config_path`, with these bulletins active.
config::ConfigRecord ConfigWithBulletins(const std::vector<ActiveBulletin>& bulletins,
                                         const std::string& host_config_path = kBoardHostConfig);

// DIR/QUILBEX.CFG holding `config`.
void WriteConfigIn(const std::string& directory, const config::ConfigRecord& config);

// Every regular file under DIR by relative path (hidden ones included), with its bytes;
// files of at least `skip_bytes` are listed with their size only ("<N bytes>").
using FileSnapshot = std::map<std::string, std::string>;
FileSnapshot SnapshotFiles(const std::string& directory, std::uint64_t skip_bytes = 1 << 20);

// One file as SnapshotFiles lists it.
std::string SnapshotEntry(const std::string& path, std::uint64_t skip_bytes = 1 << 20);

// Every entry under DIR by relative path, links not followed, with what it is, its mode,
// owner and group, and a link's target: "fifo 0600 0:0", "link 0777 0:0 -> /dev/null".
// Beside SnapshotFiles it shows a FIFO, a link or a mode that a run changed.
FileSnapshot SnapshotKinds(const std::string& directory);

// The files of DIR/BULLETIN.
FileSnapshot SnapshotBulletins(const std::string& directory);

// What differs between two snapshots, one line per file ("" when nothing does).
std::string DescribeChanges(const FileSnapshot& expected, const FileSnapshot& actual);

// Names under DIR that a run must not leave: list files and temporary files.
std::vector<std::string> LeftoverFiles(const std::string& directory);

}  // namespace quilbex::testing
