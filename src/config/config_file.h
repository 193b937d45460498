// QUILBEX.CFG in the current directory: one ConfigRecord, loaded at start, saved on Q.
#pragma once

#include <string>

#include "config/config_record.h"
#include "files/files.h"

namespace quilbex::config {

constexpr const char* kConfigFileName = "QUILBEX.CFG";

// QUILBEX.CFG as resolved in the current directory; an existing quilbex.cfg is found too.
std::string ConfigFilePath();

// Reads the first 261 bytes of QUILBEX.CFG; bytes after them are ignored. Only nothing at
// all at the name fails with Fault::kMissing, a first start. Any other failure leaves the
// file as it is, and its reason is the whole message for the sysop: the file as resolved,
// what is wrong (too short, unreadable, a special file, a link that leads nowhere; faults
// kNotAFile and kBrokenLink tell the last two apart) and what to do.
Result<ConfigRecord> LoadConfig();

// Writes the record as the whole file, under a temporary name first, so a failed save
// leaves the old file whole.
Result<void> SaveConfig(const ConfigRecord& record);

}  // namespace quilbex::config
