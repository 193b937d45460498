// QUILBEX.CFG in the current directory.
#include "config/config_file.h"

#include <algorithm>

#include "console/dos_path.h"

namespace quilbex::config {

namespace {
std::string ResolvedConfigPath() {
  // A name without a drive always resolves; an existing quilbex.cfg is found too.
  return console::ResolveDosPath(kConfigFileName).path;
}
}  // namespace

LoadResult LoadConfig(ConfigRecord& record) {
  LoadResult result;
  result.path = ResolvedConfigPath();
  if (!console::FileExists(result.path)) {
    result.status = LoadStatus::kMissing;
    return result;
  }
  console::InputFile file;
  console::FileResult opened = file.Open(result.path);
  std::size_t got = 0;
  ConfigRecordBytes bytes{};
  console::FileResult read = opened ? file.Read(bytes.data(), bytes.size(), got) : opened;
  if (!read) {
    result.status = LoadStatus::kUnreadable;
    result.reason = read.reason;
    return result;
  }
  if (got < kConfigRecordSize) {
    result.status = LoadStatus::kTooShort;
    result.size_bytes = got;
    return result;
  }
  record = DecodeConfigRecord(bytes);
  result.status = LoadStatus::kLoaded;
  return result;
}

console::FileResult SaveConfig(const ConfigRecord& record) {
  ConfigRecordBytes bytes = EncodeConfigRecord(record);
  return console::WriteFileAtomically(
      ResolvedConfigPath(),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string DescribeLoadFailure(const LoadResult& result) {
  if (result.status == LoadStatus::kTooShort) {
    return std::string(kConfigFileName) + " (" + result.path + ") holds " +
           std::to_string(result.size_bytes) + " bytes, not the 261 of a configuration; "
           "it was left as it is. Remove or rename it and run QUILBEX /C to start over.";
  }
  return std::string(kConfigFileName) + " (" + result.path + ") cannot be read: " +
         result.reason + ".";
}

}  // namespace quilbex::config
