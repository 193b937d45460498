// The host board's main configuration record: where its data and bulletins live.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "config/config_record.h"
#include "console/bytes.h"
#include "console/outcome.h"

namespace quilbex::host {

constexpr std::size_t kHostConfigRecordSize = 7031;
constexpr std::size_t kDataDirectoryOffset = 0;       // CountedString 40
constexpr std::size_t kBulletinDirectoryOffset = 41;  // CountedString 40

// Record 0 of the host configuration file. Only the two directories mean anything to
// us; the other bytes belong to the board.
struct HostConfigRecord {
  console::CountedString<40> DataDirectory;
  console::CountedString<40> BulletinDirectory;
};

// Decodes the first kHostConfigRecordSize bytes of `record`. A directory whose length
// byte is above 40 (a damaged record) keeps its first 40 characters.
HostConfigRecord DecodeHostConfigRecord(const std::uint8_t* record);

// The two directories a generation run takes from the host record, as the board stores
// them: used as plain prefixes, no separator added, no case changed.
struct HostDirectories {
  console::CountedString<40> DataDirectory;
  console::CountedString<40> BulletinDirectory;
};

// Reads record 0 of the file named by HostConfigPath. Fails, naming the path as stored
// and as resolved, when the path is empty, the file cannot be opened, or it is shorter
// than one record.
console::Outcome ReadHostConfig(const config::ConfigRecord& config, HostDirectories& directories);

}  // namespace quilbex::host
