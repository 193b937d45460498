// The 261-byte configuration record that QUILBEX.CFG holds, and its defaults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

namespace quilbex::config {

using base::CountedString;

constexpr std::size_t kConfigRecordSize = 261;
constexpr int kBulletinCount = 5;
constexpr int kSubBulletinCount = 5;

// Byte layout of the record.
constexpr std::size_t kHostConfigPathOffset = 0;   // CountedString 40
constexpr std::size_t kRankColorOffset = 41;
constexpr std::size_t kNameColorOffset = 42;
constexpr std::size_t kPointColorOffset = 43;
constexpr std::size_t kScoreColorOffset = 44;
constexpr std::size_t kHeaderStyleNumberOffset = 45;
constexpr std::size_t kActiveOffset = 46;          // 5 bytes
constexpr std::size_t kFileNameOffset = 51;        // 5 x CountedString 8
constexpr std::size_t kContentsOffset = 96;        // 5 bytes
constexpr std::size_t kTitleOffset = 101;          // 5 x CountedString 30
constexpr std::size_t kListLengthOffset = 256;     // 5 bytes

// Contents byte: bit k is the letter 64 + k, so bit 1 is A and bit 5 is E.
constexpr std::uint8_t ContentsBit(int sub_bulletin) {
  return static_cast<std::uint8_t>(1u << sub_bulletin);
}
constexpr std::uint8_t kAllContents = 0x3E;

using ConfigRecordBytes = std::array<std::uint8_t, kConfigRecordSize>;

// Arrays are indexed from 0 here: element [n - 1] is bulletin n, or sub-bulletin n (A = 1).
struct ConfigRecord {
  CountedString<40> HostConfigPath;
  std::uint8_t RankColor = 0;
  std::uint8_t NameColor = 0;
  std::uint8_t PointColor = 0;
  std::uint8_t ScoreColor = 0;
  std::uint8_t HeaderStyleNumber = 0;
  std::array<std::uint8_t, kBulletinCount> Active{};
  std::array<CountedString<8>, kBulletinCount> FileName{};
  std::array<std::uint8_t, kBulletinCount> Contents{};
  std::array<CountedString<30>, kSubBulletinCount> Title{};
  std::array<std::uint8_t, kSubBulletinCount> ListLength{};

  bool HasSubBulletin(int bulletin, int sub_bulletin) const {
    return (Contents[bulletin - 1] & ContentsBit(sub_bulletin)) != 0;
  }
};

ConfigRecord DecodeConfigRecord(const ConfigRecordBytes& bytes);
ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& record);

// The record every first start writes.
ConfigRecord CreateDefaultConfig();

// Defaults, by sub-bulletin A to E and by colour role.
extern const std::array<const char*, kSubBulletinCount> DefaultTitles;
extern const std::array<std::uint8_t, 4> DefaultColors;

}  // namespace quilbex::config
