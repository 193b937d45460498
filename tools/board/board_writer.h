// Writes host configuration records and USERS.DAT files from a list of users, for the
// tests, the benchmark and the demo board.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/board_layout.h"
#include "host/user_record.h"

namespace quilbex::board {

struct BoardUser {
  // Written as stored: the length byte is the name's size (255 at most), and a name longer
  // than 36 runs on into the bytes after the field, as in a damaged record.
  std::string name;
  std::int32_t upload_k = 0;
  std::int32_t download_k = 0;
  // Only the low 16 bits are written in the layouts that hold 16-bit counts.
  std::int32_t calls = 0;
  std::int32_t posts = 0;
  std::uint8_t status = 0;  // bit 0 locked out, bit 1 deleted
};

constexpr std::uint8_t kLockedOut = host::kLockedOutBit;
constexpr std::uint8_t kDeleted = host::kDeletedBit;

// Records 0 and 1 of every board: the new-user template and the sysop.
BoardUser NewUserTemplate();
BoardUser Sysop();

// A host configuration file of `layout` holding the two directories: one record of the
// layout's size, or `size_bytes` when given (a 1.x release pads to its own size). The
// 1.x records hold the forgotten-password question at offset 0, as real boards do.
std::string EncodeHostConfigRecord(std::string_view data_directory,
                                   std::string_view bulletin_directory,
                                   const host::BoardLayout& layout = host::kEarlyLayout,
                                   std::size_t size_bytes = 0);

// One user record of `layout`.
std::string EncodeUserRecord(const BoardUser& user,
                             const host::BoardLayout& layout = host::kEarlyLayout);

// A whole USERS.DAT: the template, the sysop, then `users` from record 2 on.
std::string EncodeUserFile(const std::vector<BoardUser>& users,
                           const host::BoardLayout& layout = host::kEarlyLayout);

// USERS.DAT written record by record, for boards too large to build in memory.
class UserFileWriter {
 public:
  // Creates or truncates `path` and writes records 0 and 1.
  bool Open(const std::string& path, const host::BoardLayout& layout = host::kEarlyLayout);
  void Append(const BoardUser& user);
  // False when any write failed.
  bool Close();

 private:
  std::ofstream out_;
  const host::BoardLayout* layout_ = &host::kEarlyLayout;
};

// The nightly snapshot a run on `day` takes of the USERS.DAT EncodeUserFile writes from
// `users`: the template and the sysop, then `users`.
std::string EncodeSnapshot(std::chrono::sys_days day, const std::vector<BoardUser>& users);

bool WriteHostConfigFile(const std::string& path, std::string_view data_directory,
                         std::string_view bulletin_directory,
                         const host::BoardLayout& layout = host::kEarlyLayout,
                         std::size_t size_bytes = 0);
bool WriteUserFile(const std::string& path, const std::vector<BoardUser>& users,
                   const host::BoardLayout& layout = host::kEarlyLayout);

// User number `index` (0, 1, ...) of a demo board: a plausible handle and counts, the
// same for the same index on every machine. About one in fifty is deleted and one in a
// hundred locked out.
BoardUser DemoUser(std::uint32_t index);

// What WriteDemoBoard wrote, for the sysop to read.
struct DemoBoard {
  std::string host_config_path;  // DIR/RENEGADE.DAT
  std::string user_file_path;    // DIR/DATA/USERS.DAT
  std::string bulletin_directory;  // DIR/BULLETIN/
  std::uint32_t user_count = 0;  // records from 2 on
};

// The host record names the directories through drive C, which stands for `directory`:
// C:\DATA\ and C:\BULLETIN\ (set QUILBEX_DRIVE_C to `directory`).
inline constexpr const char* kDemoDataDirectory = "C:\\DATA\\";
inline constexpr const char* kDemoBulletinDirectory = "C:\\BULLETIN\\";
inline constexpr const char* kDemoHostConfigPath = "C:\\RENEGADE.DAT";

// Writes DIR/RENEGADE.DAT, DIR/DATA/USERS.DAT with `user_count` demo users and creates
// DIR/BULLETIN/, both files of `layout`'s generation. `error` says what failed.
bool WriteDemoBoard(const std::string& directory, std::uint32_t user_count, DemoBoard& board,
                    std::string& error, const host::BoardLayout& layout = host::kEarlyLayout);

}  // namespace quilbex::board
