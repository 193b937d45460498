// The host board's main configuration record.
#include "host/host_config.h"

#include <vector>

#include "base/message_text.h"
#include "config/command_name.h"
#include "config/config_file.h"
#include "dos_names/dos_path.h"
#include "dos_names/host_advice.h"
#include "files/files.h"

namespace quilbex::host {

namespace {

// Turns the board's configuration file into the two directories and the layout a run works with,
// or into a message saying what stopped it. ReadHostConfig resolves the path, opens the file,
// picks the layout by its size, reads one record, checks both directories and only then decodes
// them. The check has to come first, because decoding shortens an overlong path without reporting
// it. The stored file name and the layout travel on in HostDirectories, from which later messages
// can tell where a directory was read.
base::CountedString<40> DecodeDirectory(const std::uint8_t* record, std::size_t offset) {
  base::CountedString<40> field;
  field.Decode(record, offset);
  // Copied through the text, so a damaged length byte above 40 is stored as 40.
  return base::CountedString<40>(field.Text());
}

std::string Describe(const std::string& stored, const std::string& resolved) {
  return "the host configuration file " + base::TextInMessage(stored) + " (" + resolved + ")";
}

// The size is quoted because it is what selected the layout.
std::string DescribeLayout(const BoardLayout& layout, std::uint64_t size_bytes) {
  return "read as " + std::string(layout.Generation) + " (" + std::to_string(size_bytes) +
         " bytes)";
}

// A path that fills its whole field in QUILBEX.CFG was most likely cut there.
std::string LongPathHint(const std::string& stored) {
  // Taken from the field's own type, so the test and the message follow if the field is resized.
  constexpr std::size_t capacity = decltype(config::ConfigRecord::HostConfigPath)::kCapacity;
  // A path that fits exactly cannot be told from a cut one, so it gets the hint as well.
  if (stored.size() < capacity) return "";
  return ". " + std::string(config::kConfigFileName) + " holds at most " +
         std::to_string(capacity) +
         " characters of this path, so a longer one was cut: " + dos_names::ShortPathAdvice();
}

}  // namespace

// For these two faults the reason is a predicate that reads on after "it"; for the others it
// stands alone after a colon. Call it only with a failed result, as the error is read at once.
std::string DescribeOpenFailure(const std::string& described, const Result<void>& opened) {
  bool not_a_file = opened.error().fault == Fault::kNotAFile ||
                    opened.error().fault == Fault::kBrokenLink;
  return not_a_file ? "Cannot use " + described + ": it " + opened.error().reason
                    : "Cannot open " + described + ": " + opened.error().reason;
}

// Reports nothing about a bad directory; CheckHostDirectory has to be asked first.
HostConfigRecord DecodeHostConfigRecord(const BoardLayout& layout, const std::uint8_t* record) {
  HostConfigRecord decoded;
  decoded.DataDirectory = DecodeDirectory(record, layout.DataPathOffset);
  decoded.BulletinDirectory = DecodeDirectory(record, layout.MiscPathOffset);
  return decoded;
}

// `offset` is that of the length byte; the characters start one byte later.
Result<void> CheckHostDirectory(const BoardLayout& layout, const std::uint8_t* record,
                                std::size_t offset) {
  std::size_t length = record[offset];
  // An empty path would put the bulletins (or look for USERS.DAT) in whatever directory
  // the run started in: a zeroed record, not a board.
  if (length == 0) return quilbex::Failure("is empty");
  // A length byte of 200 is refused in the layouts that refuse long paths; in the early layout it
  // becomes 40, the same cut DecodeDirectory makes, so the characters checked below are those
  // later used.
  if (length > 40) {
    if (layout.RefusesLongPaths) {
      return quilbex::Failure("has the length " + std::to_string(length) + ", above 40");
    }
    length = 40;
  }
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t byte = record[offset + 1 + i];
    // Bytes from 128 up pass, since DOS code pages keep letters there. The position in the message
    // counts from 1.
    if (byte < 32 || byte == 127) {
      return quilbex::Failure("holds the control character " + std::to_string(byte) +
                              " at position " + std::to_string(i + 1));
    }
  }
  return {};
}

namespace {

// Directories that came from no host file have an empty stored name, and their messages then carry
// no origin.
std::string DescribeOrigin(const HostDirectories& directories, const char* field,
                           std::size_t offset) {
  if (directories.HostFileStored.empty()) return "";
  return std::string("the ") + field + " of " + base::TextInMessage(directories.HostFileStored) +
         " at offset " + std::to_string(offset);
}

}  // namespace

std::string DescribeDataPathOrigin(const HostDirectories& directories) {
  return DescribeOrigin(directories, "data path", directories.Layout->DataPathOffset);
}

std::string DescribeMiscPathOrigin(const HostDirectories& directories) {
  return DescribeOrigin(directories, "misc path", directories.Layout->MiscPathOffset);
}

Result<HostDirectories> ReadHostConfig(const config::ConfigRecord& config) {
  const std::string stored = config.HostConfigPath.Text();
  // An empty path gets its own message, with the resolved place of the configuration file, so the
  // sysop sees which directory the setup has to be run in.
  if (stored.empty()) {
    const std::string config_path =
        dos_names::PathInMessage(dos_names::ResolveDosPath(config::kConfigFileName).value());
    return quilbex::Failure(
        "No host configuration file is set in " + std::string(config::kConfigFileName) +
        " (" + config_path + "): run " + config::ConfigurationCommand() +
        " in that directory and enter the path of the "
        "board's RENEGADE.DAT in the global setup");
  }
  Result<std::string> resolved = dos_names::ResolveDosPath(stored);
  if (!resolved.has_value()) {
    return quilbex::Failure("Cannot open the host configuration file " +
                            base::TextInMessage(stored) + ": " + resolved.error().reason +
                            LongPathHint(stored));
  }
  const std::string described = Describe(stored, dos_names::PathInMessage(resolved.value()));
  files::InputFile file;
  // A path cut short usually names nothing on disk, so a failure to open carries the long-path
  // hint just as a failure to resolve does.
  if (Result<void> opened = file.Open(resolved.value()); !opened) {
    return quilbex::Failure(DescribeOpenFailure(described, opened) +
                                     LongPathHint(stored));
  }
  Result<std::uint64_t> sized = file.Size();
  if (!sized) return quilbex::Failure("Cannot read " + described + ": " + sized.error().reason);
  const std::uint64_t size_bytes = *sized;
  // Chosen before reading, because the layout decides how many bytes to read: a file of 11422
  // bytes selects the 1.19 row and has its first 11392 bytes read. A size in no row falls to the
  // early layout.
  const BoardLayout& layout = LayoutForHostFileSize(size_bytes);
  std::vector<std::uint8_t> record(layout.HostConfigRecordSize);
  Result<std::size_t> read = file.Read(record.data(), record.size());
  if (!read) {
    return quilbex::Failure("Cannot read " + described + ": " + read.error().reason);
  }
  const std::size_t got = *read;
  // A listed size is never below its row's record size, so this mostly meets files taken for the
  // early layout: one of 500 bytes is refused against 7031.
  if (got < record.size()) {
    return quilbex::Failure(
        "Cannot use " + described + ": it holds " + std::to_string(got) + " bytes, less than one " +
        std::to_string(record.size()) +
        "-byte record; check that the path names the board's RENEGADE.DAT");
  }
  const struct {
    const char* name;
    std::size_t offset;
  } paths[] = {{"data path", layout.DataPathOffset}, {"misc path", layout.MiscPathOffset}};
  // The data path is checked first, and the first fault ends the run of checks.
  for (const auto& path : paths) {
    if (Result<void> fault = CheckHostDirectory(layout, record.data(), path.offset); !fault) {
      return quilbex::Failure(
          "Cannot use " + described + ", " + DescribeLayout(layout, size_bytes) + ": the " +
          path.name + " at offset " + std::to_string(path.offset) + " " + fault.error().reason +
          "; check that the path names the board's RENEGADE.DAT");
    }
  }
  HostConfigRecord host = DecodeHostConfigRecord(layout, record.data());
  HostDirectories directories;
  directories.BulletinDirectory = host.BulletinDirectory;
  directories.DataDirectory = host.DataDirectory;
  // Points into the constant table, which lives as long as the program, so the pointer stays valid
  // in copies of the result.
  directories.Layout = &layout;
  directories.HostFileStored = stored;
  directories.HostFileResolved = resolved.value();
  directories.HostFileBytes = size_bytes;
  return directories;
}

}  // namespace quilbex::host
