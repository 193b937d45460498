// A nightly snapshot: the counters of every record of USERS.DAT on one day, with a short
// hash of each user's name, in a fixed little-endian layout read and written byte by
// byte. The period lists count the change since a snapshot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/files.h"
#include "base/result.h"

namespace quilbex::history {

// The header: what the file is, its layout, how many records follow.
inline constexpr std::array<std::uint8_t, 8> kSnapshotMagic = {'Q', 'B', 'X', 'S', 'N', 'A', 'P', 0x1A};
constexpr std::size_t kMagicOffset = 0;          // 8 bytes
constexpr std::size_t kLayoutVersionOffset = 8;  // u16: 1
constexpr std::size_t kRecordSizeOffset = 10;    // u16: 20
constexpr std::size_t kRecordCountOffset = 12;   // u32: the records of USERS.DAT, 0 and 1 included
constexpr std::size_t kYearOffset = 16;          // u16: the local date the snapshot was taken
constexpr std::size_t kMonthOffset = 18;         // u8
constexpr std::size_t kDayOffset = 19;           // u8
// The local time it was taken, and local time's lead on UTC then. A snapshot written
// before the time was recorded holds zero here: it counts as taken at noon of its date.
constexpr std::size_t kTimedOffset = 20;         // u8: 1 when the time below is recorded
constexpr std::size_t kHourOffset = 21;          // u8
constexpr std::size_t kMinuteOffset = 22;        // u8
constexpr std::size_t kSecondOffset = 23;        // u8
constexpr std::size_t kUtcOffsetOffset = 24;     // i16: minutes
constexpr std::size_t kSnapshotHeaderSize = 32;  // bytes 26..31 are zero
constexpr std::uint16_t kSnapshotLayoutVersion = 1;

// One record per user record, in record order, from kSnapshotHeaderSize on.
constexpr std::size_t kUploadKOffset = 0;    // i32
constexpr std::size_t kDownloadKOffset = 4;  // i32
constexpr std::size_t kPostsOffset = 8;      // i32
constexpr std::size_t kCallsOffset = 12;     // i32
constexpr std::size_t kNameHashOffset = 16;  // u32
constexpr std::size_t kSnapshotRecordSize = 20;

struct SnapshotRecord {
  std::int32_t UploadK = 0;
  std::int32_t DownloadK = 0;
  std::int32_t Posts = 0;
  std::int32_t Calls = 0;
  std::uint32_t NameHash = 0;
};

struct SnapshotHeader {
  std::uint32_t RecordCount = 0;
  int Year = 0;
  unsigned Month = 0;
  unsigned Day = 0;
  bool Timed = false;  // the four below were recorded
  unsigned Hour = 0;
  unsigned Minute = 0;
  unsigned Second = 0;
  int UtcOffsetMinutes = 0;

  bool operator==(const SnapshotHeader&) const = default;
};

// FNV-1a over the name as the lists compare it (case and trailing spaces aside): a slot
// given to a new user gets another hash, a name written in other case keeps it.
std::uint32_t NameHash(std::string_view stored_name);

void EncodeSnapshotHeader(const SnapshotHeader& header, std::uint8_t* bytes);
// Fails, saying why, when the bytes are not a snapshot header of this layout.
Result<SnapshotHeader> DecodeSnapshotHeader(const std::uint8_t* bytes);

void EncodeSnapshotRecord(const SnapshotRecord& record, std::uint8_t* bytes);
SnapshotRecord DecodeSnapshotRecord(const std::uint8_t* bytes);

// A snapshot opened for reading by block: the baseline of a period list, read beside
// USERS.DAT and never held whole.
class SnapshotFile {
 public:
  // Fails, naming the file, when it cannot be read, is no snapshot or is cut short.
  Result<void> Open(const std::string& path);

  const SnapshotHeader& header() const { return header_; }
  std::uint32_t RecordCount() const { return header_.RecordCount; }
  const std::string& path() const { return path_; }

  // Reads up to `count` records from record `first` (records past the end are not
  // read): the number read, of kSnapshotRecordSize bytes each. Several threads may read
  // at once.
  Result<std::uint32_t> ReadRecords(std::uint32_t first, std::uint32_t count,
                                    std::uint8_t* buffer) const;

 private:
  files::InputFile file_;
  SnapshotHeader header_;
  std::string path_;
};

}  // namespace quilbex::history
