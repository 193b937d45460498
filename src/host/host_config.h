// The host board's main configuration record: which Renegade generation wrote it, and
// where its data and bulletins live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "config/config_record.h"
#include "files/files.h"
#include "host/board_layout.h"

namespace quilbex::host {

// Record 0 of the host configuration file. Only the two directories mean anything to
// us; the other bytes belong to the board.
struct HostConfigRecord {
  base::CountedString<40> DataDirectory;
  base::CountedString<40> BulletinDirectory;  // the board's misc path
};

// Decodes the two directories of a record of `layout`. A directory whose length byte is
// above 40 (a damaged record) keeps its first 40 characters.
HostConfigRecord DecodeHostConfigRecord(const BoardLayout& layout, const std::uint8_t* record);

// Whether a directory of a record can be used as a path; if not, why: it is empty, a
// length byte above 40 where the layout refuses it, or a character below 32.
Result<void> CheckHostDirectory(const BoardLayout& layout, const std::uint8_t* record,
                                std::size_t offset);

// "Cannot use the user file X (Y): it is a FIFO, not a file" for what stands at the name
// instead of a file, "Cannot open ...: reason" for the rest; `described` names the file.
std::string DescribeOpenFailure(const std::string& described, const Result<void>& opened);

// What a generation run takes from the host record: the two directories, as the board
// stores them (used as plain prefixes, no separator added, no case changed), and the
// layout its USERS.DAT is read with.
struct HostDirectories {
  base::CountedString<40> DataDirectory;
  base::CountedString<40> BulletinDirectory;
  const BoardLayout* Layout = &kEarlyLayout;
  // The file they came from, as stored in QUILBEX.CFG and as found, and its size.
  std::string HostFileStored;
  std::string HostFileResolved;
  std::uint64_t HostFileBytes = 0;
};

// Where a directory came from, for messages: "the misc path of C:\RENEGADE\RENEGADE.DAT
// at offset 316". Empty when the directories were not read from a host file.
std::string DescribeDataPathOrigin(const HostDirectories& directories);
std::string DescribeMiscPathOrigin(const HostDirectories& directories);

// Reads record 0 of the file named by HostConfigPath, with the layout its size tells.
// Fails, naming the path as stored and as resolved, when the path is empty, the file
// cannot be opened, it is shorter than one record, or a directory in it is no path.
Result<HostDirectories> ReadHostConfig(const config::ConfigRecord& config);

}  // namespace quilbex::host
