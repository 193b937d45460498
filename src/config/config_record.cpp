// The 261-byte configuration record and its defaults.
#include "config/config_record.h"

namespace quilbex::config {

// Converts the configuration between its fixed byte layout and a ConfigRecord, and builds the
// default record. Decoding and encoding use the same offsets and strides, so a layout change must
// be made in both or saved settings read back wrongly. Neither checks a value's range.
const std::array<const char*, kSubBulletinCount> DefaultTitles = {
    "Top Uploaders", "Top Downloaders", "Top Posters", "Top Callers", "Top Post/Call Ratios",
};

// RANK green, NAME light green, POINT dark grey, SCORE white, all on black.
const std::array<std::uint8_t, 4> DefaultColors = {2, 10, 8, 15};

ConfigRecord DecodeConfigRecord(const ConfigRecordBytes& bytes) {
  const std::uint8_t* b = bytes.data();
  ConfigRecord record;
  record.HostConfigPath.Decode(b, kHostConfigPathOffset);
  record.RankColor = b[kRankColorOffset];
  record.NameColor = b[kNameColorOffset];
  record.PointColor = b[kPointColorOffset];
  record.ScoreColor = b[kScoreColorOffset];
  record.HeaderStyleNumber = b[kHeaderStyleNumberOffset];
  for (int i = 0; i < kBulletinCount; ++i) {
    record.Active[i] = b[kActiveOffset + i];
    // Each slot takes 9 bytes, a length byte and 8 characters, so name 2 starts 18 bytes past the
    // offset.
    record.FileName[i].Decode(b, kFileNameOffset + i * CountedString<8>::kSizeBytes);
    record.Contents[i] = b[kContentsOffset + i];
  }
  for (int i = 0; i < kSubBulletinCount; ++i) {
    // Slots of 31 bytes: title 4 starts 124 bytes past the offset.
    record.Title[i].Decode(b, kTitleOffset + i * CountedString<30>::kSizeBytes);
    record.ListLength[i] = b[kListLengthOffset + i];
  }
  return record;
}

ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& record) {
  // Zeroed first, so a byte that no field covers is written as 0.
  ConfigRecordBytes bytes{};
  std::uint8_t* b = bytes.data();
  record.HostConfigPath.Encode(b, kHostConfigPathOffset);
  b[kRankColorOffset] = record.RankColor;
  b[kNameColorOffset] = record.NameColor;
  b[kPointColorOffset] = record.PointColor;
  b[kScoreColorOffset] = record.ScoreColor;
  b[kHeaderStyleNumberOffset] = record.HeaderStyleNumber;
  for (int i = 0; i < kBulletinCount; ++i) {
    b[kActiveOffset + i] = record.Active[i];
    // The whole slot is copied, length byte and tail included, not just the visible text.
    record.FileName[i].Encode(b, kFileNameOffset + i * CountedString<8>::kSizeBytes);
    b[kContentsOffset + i] = record.Contents[i];
  }
  for (int i = 0; i < kSubBulletinCount; ++i) {
    record.Title[i].Encode(b, kTitleOffset + i * CountedString<30>::kSizeBytes);
    b[kListLengthOffset + i] = record.ListLength[i];
  }
  return bytes;
}

ConfigRecord CreateDefaultConfig() {
  ConfigRecord record;
  record.HostConfigPath.Assign("");
  // Colors are taken by position, so the order of DefaultColors matters.
  record.RankColor = DefaultColors[0];
  record.NameColor = DefaultColors[1];
  record.PointColor = DefaultColors[2];
  record.ScoreColor = DefaultColors[3];
  record.HeaderStyleNumber = 1;
  for (int i = 0; i < kBulletinCount; ++i) {
    record.Active[i] = 0;
    // Stored as length 3, the text, then five zero bytes.
    record.FileName[i].Assign("N/A");
    record.Contents[i] = 0;
  }
  for (int i = 0; i < kSubBulletinCount; ++i) {
    record.Title[i].Assign(DefaultTitles[i]);
    record.ListLength[i] = 10;
  }
  return record;
}

}  // namespace quilbex::config
