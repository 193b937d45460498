// QUILBEX.CFG in the current directory.
#include "config/config_file.h"
#include "config/command_name.h"

#include <algorithm>

#include "dos_names/dos_path.h"

namespace quilbex::config {

std::string ConfigFilePath() {
  // A name without a drive always resolves.
  return dos_names::ResolveDosPath(kConfigFileName).value();
}

namespace {

// The message of a load that gave no record and found no first start.
Error LoadFailure(const std::string& path, Fault fault, const std::string& what) {
  const std::string named =
      std::string(kConfigFileName) + " (" + dos_names::PathInMessage(path) + ")";
  switch (fault) {
    case Fault::kBrokenLink:
      return Failure(named + " " + what + "; it was left as it is. Point the link at the "
                     "configuration, or remove it and run " + ConfigurationCommand() +
                     " to start over.", fault);
    case Fault::kNotAFile:
      return Failure(named + " " + what + "; it was left as it is. Remove it and run " +
                     ConfigurationCommand() +
                     " to start over, or put the configuration back in its place.", fault);
    default:
      return Failure(named + " " + what, fault);
  }
}

}  // namespace

Result<ConfigRecord> LoadConfig() {
  const std::string path = ConfigFilePath();
  files::InputFile file;
  Result<void> opened = file.Open(path);
  // Only nothing at all at the name is a first start: a link that leads nowhere or a
  // special file is the sysop's, and defaults saved there would replace it.
  if (!opened) {
    const Error& error = opened.error();
    if (error.fault == Fault::kMissing) return error;
    if (error.fault == Fault::kBrokenLink || error.fault == Fault::kNotAFile) {
      return LoadFailure(path, error.fault, error.reason);
    }
    return LoadFailure(path, Fault::kOther, "cannot be read: " + error.reason + ".");
  }
  ConfigRecordBytes bytes{};
  Result<std::size_t> read = file.Read(bytes.data(), bytes.size());
  if (!read) {
    return LoadFailure(path, Fault::kOther, "cannot be read: " + read.error().reason + ".");
  }
  const std::size_t got = *read;
  if (got < kConfigRecordSize) {
    return LoadFailure(path, Fault::kOther,
                       "holds " + std::to_string(got) +
                           " bytes, not the 261 of a configuration; it was left as it is. "
                           "Remove or rename it and run " + ConfigurationCommand() +
                           " to start over.");
  }
  return DecodeConfigRecord(bytes);
}

Result<void> SaveConfig(const ConfigRecord& record) {
  ConfigRecordBytes bytes = EncodeConfigRecord(record);
  return files::WriteFileAtomically(
      ConfigFilePath(),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quilbex::config
