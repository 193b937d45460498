// QUILBEX.CFG in the current directory: one ConfigRecord, loaded at start, saved on Q.
#pragma once

#include <cstdint>
#include <string>

#include "config/config_record.h"
#include "files/files.h"

namespace quilbex::config {

constexpr const char* kConfigFileName = "QUILBEX.CFG";

enum class LoadStatus {
  kLoaded,      // the record was read
  kMissing,     // no such file: a first start
  kTooShort,    // fewer than 261 bytes; the file is left as it is
  kUnreadable,  // the file exists but cannot be opened or read
  kNotAFile,    // a FIFO, device, socket or directory stands at the name; left as it is
  kBrokenLink,  // a link that leads nowhere or loops: no first start; the link stays
};

struct LoadResult {
  LoadStatus status = LoadStatus::kLoaded;
  std::string path;             // the file as resolved
  std::uint64_t size_bytes = 0; // for kTooShort
  std::string reason;           // the OS reason, or what stands at the name
};

// Reads the first 261 bytes of QUILBEX.CFG into `record`; bytes after them are ignored.
// `record` is untouched unless the status is kLoaded.
LoadResult LoadConfig(ConfigRecord& record);

// Writes the record as the whole file, under a temporary name first, so a failed save
// leaves the old file whole.
Result<void> SaveConfig(const ConfigRecord& record);

// What the user sees when a load did not give a record nor found a first start.
std::string DescribeLoadFailure(const LoadResult& result);

}  // namespace quilbex::config
