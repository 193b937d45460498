// QUILBEX.CFG in the current directory.
#include "config/config_file.h"
#include "config/command_name.h"

#include <algorithm>

#include "dos_names/dos_path.h"

namespace quilbex::config {

namespace {
std::string ResolvedConfigPath() {
  // A name without a drive always resolves; an existing quilbex.cfg is found too.
  return console::ResolveDosPath(kConfigFileName).value();
}
}  // namespace

LoadResult LoadConfig(ConfigRecord& record) {
  LoadResult result;
  result.path = ResolvedConfigPath();
  console::InputFile file;
  Result<void> opened = file.Open(result.path);
  // Only nothing at all at the name is a first start: a link that leads nowhere or a
  // special file is the sysop's, and defaults saved there would replace it.
  switch (opened ? Fault::kOther : opened.error().fault) {
    case Fault::kMissing:
      result.status = LoadStatus::kMissing;
      return result;
    case Fault::kBrokenLink:
    case Fault::kNotAFile:
      result.status = opened.error().fault == Fault::kBrokenLink ? LoadStatus::kBrokenLink
                                                                       : LoadStatus::kNotAFile;
      result.reason = opened.error().reason;
      return result;
    default:
      break;
  }
  std::size_t got = 0;
  ConfigRecordBytes bytes{};
  Result<void> read = opened ? file.Read(bytes.data(), bytes.size(), got) : opened;
  if (!read) {
    result.status = LoadStatus::kUnreadable;
    result.reason = read.error().reason;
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

Result<void> SaveConfig(const ConfigRecord& record) {
  ConfigRecordBytes bytes = EncodeConfigRecord(record);
  return console::WriteFileAtomically(
      ResolvedConfigPath(),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string DescribeLoadFailure(const LoadResult& result) {
  const std::string named =
      std::string(kConfigFileName) + " (" + console::PathInMessage(result.path) + ")";
  if (result.status == LoadStatus::kBrokenLink) {
    return named + " " + result.reason + "; it was left as it is. Point the link at the "
           "configuration, or remove it and run " + ConfigurationCommand() + " to start over.";
  }
  if (result.status == LoadStatus::kNotAFile) {
    return named + " " + result.reason + "; it was left as it is. Remove it and run " +
           ConfigurationCommand() + " to start over, or put the configuration back in its place.";
  }
  if (result.status == LoadStatus::kTooShort) {
    return named + " holds " + std::to_string(result.size_bytes) +
           " bytes, not the 261 of a configuration; it was left as it is. Remove or rename "
           "it and run " + ConfigurationCommand() + " to start over.";
  }
  return named + " cannot be read: " + result.reason + ".";
}

}  // namespace quilbex::config
