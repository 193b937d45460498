// The nightly snapshot's layout, and reading one back by block.
#include "history/snapshot.h"

#include <algorithm>

#include "base/bytes.h"

namespace quilbex::history {

namespace {

// Encodes and decodes snapshot headers and records at fixed little-endian offsets, whatever the
// machine's own byte order, and hands a stored snapshot out block by block. SnapshotFile::Open has
// to succeed first: it decodes and checks the header, compares the record count it promises with
// the size of the file, and keeps the header. ReadRecords then limits its range by that kept count
// and fills the caller's buffer with raw records, which DecodeSnapshotRecord turns into numbers
// one at a time.
void Put16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Spelt out byte by byte, so that the compiler makes each one a single store or load: the
// ranking pass encodes and decodes a record of every user.
void Put32(std::uint8_t* bytes, std::size_t offset, std::uint32_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  bytes[offset + 2] = static_cast<std::uint8_t>(value >> 16);
  bytes[offset + 3] = static_cast<std::uint8_t>(value >> 24);
}

// The high byte is promoted to int before the shift, so no bit is lost: 0xE8 then 0x07 gives
// 0x07E8, the year 2024.
std::uint16_t Get16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t Get32(const std::uint8_t* bytes, std::size_t offset) {
  return base::ReadLeU32(bytes, offset);
}

}  // namespace

// Drops trailing spaces, then hashes every remaining byte in upper case, so "Bob " and "BOB"
// agree. Only a to z are folded; bytes above 127 are hashed as they stand. An empty or all-blank
// name gives the start value. The result is stored in snapshots, so a change here would make the
// hashes already on disk stop matching.
std::uint32_t NameHash(std::string_view stored_name) {
  std::size_t end = stored_name.size();
  while (end > 0 && stored_name[end - 1] == ' ') --end;
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < end; ++i) {
    // Unsigned, because a signed char above 127 would be sign-extended in the XOR and flip the
    // upper 24 bits too.
    auto c = static_cast<std::uint8_t>(stored_name[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
    // The product is meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
    hash = (hash ^ c) * 16777619u;
  }
  return hash;
}

// The caller provides at least kSnapshotHeaderSize bytes.
void EncodeSnapshotHeader(const SnapshotHeader& header, std::uint8_t* bytes) {
  // Clears the reserved tail and also the time fields, so a header that is not Timed leaves the
  // flag at 0 and decodes as having no time.
  std::fill_n(bytes, kSnapshotHeaderSize, std::uint8_t{0});
  std::copy(kSnapshotMagic.begin(), kSnapshotMagic.end(), bytes + kMagicOffset);
  Put16(bytes, kLayoutVersionOffset, kSnapshotLayoutVersion);
  Put16(bytes, kRecordSizeOffset, kSnapshotRecordSize);
  Put32(bytes, kRecordCountOffset, header.RecordCount);
  Put16(bytes, kYearOffset, static_cast<std::uint16_t>(header.Year));
  bytes[kMonthOffset] = static_cast<std::uint8_t>(header.Month);
  bytes[kDayOffset] = static_cast<std::uint8_t>(header.Day);
  if (header.Timed) {
    bytes[kTimedOffset] = 1;
    bytes[kHourOffset] = static_cast<std::uint8_t>(header.Hour);
    bytes[kMinuteOffset] = static_cast<std::uint8_t>(header.Minute);
    bytes[kSecondOffset] = static_cast<std::uint8_t>(header.Second);
    // A negative lead is stored in two's complement: -300 minutes becomes 65236, and the decoder's
    // cast to int16 makes it -300 again.
    Put16(bytes, kUtcOffsetOffset, static_cast<std::uint16_t>(header.UtcOffsetMinutes));
  }
}

// The magic is tested before the layout, so a foreign file is called no snapshot instead of being
// quoted with a meaningless version. The reasons are worded to follow the file's name in Open's
// message.
Result<SnapshotHeader> DecodeSnapshotHeader(const std::uint8_t* bytes) {
  if (!std::equal(kSnapshotMagic.begin(), kSnapshotMagic.end(), bytes + kMagicOffset)) {
    return quilbex::Failure("is not a Quilbex snapshot");
  }
  const std::uint16_t version = Get16(bytes, kLayoutVersionOffset);
  const std::uint16_t record_size = Get16(bytes, kRecordSizeOffset);
  // Both must match: records are located by multiplying with kSnapshotRecordSize, so another size
  // would misplace each record after the first.
  if (version != kSnapshotLayoutVersion || record_size != kSnapshotRecordSize) {
    return quilbex::Failure("is a snapshot of layout " + std::to_string(version) +
                            " with records of " + std::to_string(record_size) +
                            " bytes, which this Quilbex does not read");
  }
  SnapshotHeader header;
  header.RecordCount = Get32(bytes, kRecordCountOffset);
  header.Year = Get16(bytes, kYearOffset);
  header.Month = bytes[kMonthOffset];
  header.Day = bytes[kDayOffset];
  // A time out of range is as good as none: the snapshot then counts as taken at noon.
  header.Timed = bytes[kTimedOffset] == 1 && bytes[kHourOffset] < 24 && bytes[kMinuteOffset] < 60 &&
                 bytes[kSecondOffset] < 60;
  // Without a valid time the four values are forced to 0, whatever the bytes hold, so leftovers
  // cannot make two untimed headers compare unequal.
  header.Hour = header.Timed ? bytes[kHourOffset] : 0;
  header.Minute = header.Timed ? bytes[kMinuteOffset] : 0;
  header.Second = header.Timed ? bytes[kSecondOffset] : 0;
  header.UtcOffsetMinutes =
      header.Timed ? static_cast<std::int16_t>(Get16(bytes, kUtcOffsetOffset)) : 0;
  return header;
}

void EncodeSnapshotRecord(const SnapshotRecord& record, std::uint8_t* bytes) {
  Put32(bytes, kUploadKOffset, static_cast<std::uint32_t>(record.UploadK));
  Put32(bytes, kDownloadKOffset, static_cast<std::uint32_t>(record.DownloadK));
  Put32(bytes, kPostsOffset, static_cast<std::uint32_t>(record.Posts));
  Put32(bytes, kCallsOffset, static_cast<std::uint32_t>(record.Calls));
  Put32(bytes, kNameHashOffset, record.NameHash);
}

// The braces fill SnapshotRecord in the order of its fields; swapping two counters there would
// swap their values here and still compile.
SnapshotRecord DecodeSnapshotRecord(const std::uint8_t* bytes) {
  return {static_cast<std::int32_t>(Get32(bytes, kUploadKOffset)),
          static_cast<std::int32_t>(Get32(bytes, kDownloadKOffset)),
          static_cast<std::int32_t>(Get32(bytes, kPostsOffset)),
          static_cast<std::int32_t>(Get32(bytes, kCallsOffset)), Get32(bytes, kNameHashOffset)};
}

Result<void> SnapshotFile::Open(const std::string& path) {
  // Messages name the file where the sysop finds it.
  path_ = files::AbsolutePath(path);
  // Added only where the contents are at fault, not where opening or reading the file failed.
  const std::string remedy = "; remove it, and the lists count from the snapshot before it";
  Result<void> opened = file_.Open(path);
  std::uint64_t size_bytes = 0;
  if (opened) {
    Result<std::uint64_t> sized = file_.Size();
    if (sized)
      size_bytes = *sized;
    else
      opened = sized.error();
  }
  if (!opened) return quilbex::Failure("Snapshot " + path_ + " cannot be read: " + opened.error().reason);
  std::array<std::uint8_t, kSnapshotHeaderSize> bytes{};
  Result<std::size_t> read = file_.ReadAt(bytes.data(), bytes.size(), 0);
  if (!read) {
    return quilbex::Failure("Snapshot " + path_ + " cannot be read: " + read.error().reason);
  }
  const std::size_t got = *read;
  // A short read is caught before decoding; the zeros left in the buffer could otherwise pass for
  // a wrong magic or layout.
  const Result<SnapshotHeader> decoded =
      got < bytes.size() ? Result<SnapshotHeader>(quilbex::Failure("is cut short"))
                         : DecodeSnapshotHeader(bytes.data());
  if (decoded) header_ = *decoded;
  // The sum is done in 64 bits, as 300 million records already exceed 32. A header promising 1000
  // records needs 32 + 1000 * 20 = 20032 bytes; a longer file is accepted.
  if (!decoded ||
      size_bytes < kSnapshotHeaderSize + std::uint64_t{header_.RecordCount} * kSnapshotRecordSize) {
    return quilbex::Failure("Snapshot " + path_ + " " +
                            (decoded ? std::string("is cut short") : decoded.error().reason) +
                            remedy);
  }
  return Result<void>{};
}

Result<std::uint32_t> SnapshotFile::ReadRecords(std::uint32_t first, std::uint32_t count,
                                                std::uint8_t* buffer) const {
  if (first >= header_.RecordCount) return 0u;
  // Cannot wrap, since first is below RecordCount here. With 100 records, first 90 and count 50
  // give 10 records, read from byte 32 + 90 * 20 = 1832.
  const std::uint32_t wanted = std::min(count, header_.RecordCount - first);
  Result<std::size_t> read =
      file_.ReadAt(buffer, std::size_t{wanted} * kSnapshotRecordSize,
                   kSnapshotHeaderSize + std::uint64_t{first} * kSnapshotRecordSize);
  if (!read) return quilbex::Failure("Snapshot " + path_ + " cannot be read: " + read.error().reason);
  const auto got = static_cast<std::uint32_t>(*read / kSnapshotRecordSize);
  // Open found the file long enough, so too few bytes now mean it has shrunk. The division drops a
  // broken record: 199 bytes count as 9, fewer than the 10 wanted.
  if (got < wanted) {
    return quilbex::Failure("Snapshot " + path_ + " became shorter while it was read");
  }
  return got;
}

}  // namespace quilbex::history
