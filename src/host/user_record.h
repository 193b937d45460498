// One record of the board's USERS.DAT: the name and the counts the lists rank, read with
// the layout of the board's generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "host/board_layout.h"

namespace quilbex::host {

constexpr std::size_t kNameOffset = 0;  // length byte, then the name, in every generation

// Bits of the first byte of the status set.
constexpr std::uint8_t kLockedOutBit = 0x01;
constexpr std::uint8_t kDeletedBit = 0x02;

// Records 0 and 1 are the new-user template and the sysop: never ranked.
constexpr std::uint32_t kFirstRankedRecord = 2;

struct UserRecord {
  // As stored: the length byte counts, even above 36 (a damaged record), and every byte
  // is data. 255 at most, so it always stays inside the record.
  std::string Name;
  std::int32_t UploadK = 0;
  std::int32_t DownloadK = 0;
  // Unsigned 16-bit on the early boards and Y2Ka2, signed 32-bit on Renegade 1.x.
  std::int32_t Calls = 0;
  std::int32_t Posts = 0;
  std::uint8_t Status = 0;

  // A deleted user is not ranked; a locked-out one still is.
  bool IsDeleted() const { return (Status & kDeletedBit) != 0; }
};

// Calls or posts at `offset`, as wide as the layout keeps them.
inline std::int32_t ReadUserCount(const BoardLayout& layout, const std::uint8_t* record,
                                  std::size_t offset) {
  if (layout.Counts == CountWidth::kSigned32) return base::ReadLe32(record, offset);
  return base::ReadLe16(record, offset);
}

// The counts and the status without the name: the ranking pass takes a name only from a
// user who enters a list. Inline: the pass decodes every record of the board.
inline UserRecord DecodeUserCounts(const BoardLayout& layout, const std::uint8_t* record) {
  UserRecord user;
  user.UploadK = base::ReadLe32(record, layout.UploadKOffset);
  user.DownloadK = base::ReadLe32(record, layout.DownloadKOffset);
  user.Calls = ReadUserCount(layout, record, layout.CallsOffset);
  user.Posts = ReadUserCount(layout, record, layout.PostsOffset);
  user.Status = record[layout.StatusOffset];
  return user;
}

// The name as stored.
std::string DecodeUserName(const std::uint8_t* record);

// The same name seen in the record's bytes, nothing copied.
std::string_view ViewUserName(const std::uint8_t* record);

}  // namespace quilbex::host
