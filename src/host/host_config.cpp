// The host board's main configuration record.
#include "host/host_config.h"

#include <string>

#include "console/dos_path.h"
#include "console/files.h"

namespace quilbex::host {

namespace {

// Copies through the text, so a damaged length byte above 40 is stored as 40.
console::CountedString<40> CutToCapacity(const console::CountedString<40>& field) {
  return console::CountedString<40>(field.Text());
}

std::string Describe(const std::string& stored, const std::string& resolved) {
  return "the host configuration file " + stored + " (" + resolved + ")";
}

}  // namespace

HostConfigRecord DecodeHostConfigRecord(const std::uint8_t* record) {
  HostConfigRecord decoded;
  decoded.DataDirectory.Decode(record, kDataDirectoryOffset);
  decoded.BulletinDirectory.Decode(record, kBulletinDirectoryOffset);
  decoded.DataDirectory = CutToCapacity(decoded.DataDirectory);
  decoded.BulletinDirectory = CutToCapacity(decoded.BulletinDirectory);
  return decoded;
}

console::Outcome ReadHostConfig(const config::ConfigRecord& config, HostDirectories& directories) {
  const std::string stored = config.HostConfigPath.Text();
  if (stored.empty()) {
    return console::Outcome::Failure(
        "No host configuration file is set: run QUILBEX /C and enter the path of the "
        "board's RENEGADE.DAT in the global setup");
  }
  console::ResolvedPath resolved = console::ResolveDosPath(stored);
  if (!resolved.ok) {
    return console::Outcome::Failure("Cannot open the host configuration file " + stored +
                                     ": " + resolved.reason);
  }
  console::InputFile file;
  if (console::FileResult opened = file.Open(resolved.path); !opened) {
    return console::Outcome::Failure("Cannot open " + Describe(stored, resolved.path) + ": " +
                                     opened.reason);
  }
  std::array<std::uint8_t, kHostConfigRecordSize> record{};
  std::size_t got = 0;
  if (console::FileResult read = file.Read(record.data(), record.size(), got); !read) {
    return console::Outcome::Failure("Cannot read " + Describe(stored, resolved.path) + ": " +
                                     read.reason);
  }
  if (got < record.size()) {
    return console::Outcome::Failure(
        "Cannot use " + Describe(stored, resolved.path) + ": it holds " + std::to_string(got) +
        " bytes, less than one " + std::to_string(kHostConfigRecordSize) +
        "-byte record; check that the path names the board's RENEGADE.DAT");
  }
  HostConfigRecord host = DecodeHostConfigRecord(record.data());
  directories.BulletinDirectory = host.BulletinDirectory;
  directories.DataDirectory = host.DataDirectory;
  return console::Outcome::Success();
}

}  // namespace quilbex::host
