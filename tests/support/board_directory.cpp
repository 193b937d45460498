// A whole board in a directory of its own, for runs of the real binary there.
#include "support/board_directory.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "files/files.h"
#include "host/board_layout.h"
#include "support/temp_dir.h"

namespace quilbex::testing {

namespace {

namespace fs = std::filesystem;

// Lengthening the finished file with resize_file adds bytes that read as zero, so blank records
// are not written one by one. Either step throws on failure, which stops the test before it uses
// the board.
void WriteUserFileAt(const std::string& path, const std::vector<board::BoardUser>& users,
                     std::uint64_t blank_records,
                     const host::BoardLayout& layout = host::kEarlyLayout) {
  if (!board::WriteUserFile(path, users, layout)) throw std::runtime_error("cannot write " + path);
  if (blank_records == 0) return;
  // The total counts two records besides users and blanks: 3 users and 10 blanks make 15 records.
  std::uint64_t records = 2 + users.size() + blank_records;
  fs::resize_file(path, records * layout.UserRecordSize);
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size check must come first: the subtraction is unsigned and would wrap for a text shorter
  // than `end`.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Everything follows from the number and `variant`, so equal arguments give equal boards. User 1
// of variant 0 gets upload 37 + 1 = 38, download 54, calls 30 and posts 41; variant 1 makes them
// 49, 61, 33 and 46. Posts has no + 1, so it alone can be 0. Calls repeat after 211 users, giving
// ties on larger boards.
std::vector<board::BoardUser> NumberedUsers(const std::string& prefix, int count, int variant) {
  std::vector<board::BoardUser> users;
  for (int i = 1; i <= count; ++i) {
    board::BoardUser user;
    user.name = prefix + (i < 10 ? "0" : "") + std::to_string(i);
    // Different orders per statistic, so each list ranks the users its own way.
    user.upload_k = (i * 37 + variant * 11) % 997 + 1;
    user.download_k = (i * 53 + variant * 7) % 991 + 1;
    user.calls = (i * 29 + variant * 3) % 211 + 1;
    user.posts = (i * 41 + variant * 5) % 307;
    users.push_back(user);
  }
  return users;
}

void WriteBoardIn(const std::string& directory, const std::vector<board::BoardUser>& users,
                  std::uint64_t blank_records, const host::BoardLayout& layout,
                  std::size_t host_file_size) {
  fs::create_directories(directory + "/DATA");
  fs::create_directories(directory + "/" + kBoardBulletins);
  const std::string host_config = directory + "/" + kBoardHostConfig;
  if (!board::WriteHostConfigFile(host_config, "DATA\\", "BULLETIN\\", layout, host_file_size)) {
    throw std::runtime_error("cannot write " + host_config);
  }
  WriteUserFileAt(directory + "/" + kBoardUserFile, users, blank_records, layout);
}

void ReplaceUserFileIn(const std::string& directory, const std::vector<board::BoardUser>& users,
                       std::uint64_t blank_records) {
  const std::string path = directory + "/" + kBoardUserFile;
  const std::string fresh = path + ".NEW";
  WriteUserFileAt(fresh, users, blank_records);
  // The new file is complete before it takes the old name, and it lies in the same directory, so
  // the rename stays within one file system. It has the default early layout, which the board must
  // share.
  fs::rename(fresh, path);
}

config::ConfigRecord ConfigWithBulletins(const std::vector<ActiveBulletin>& bulletins,
                                         const std::string& host_config_path) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HostConfigPath.Assign(host_config_path);
  for (const ActiveBulletin& bulletin : bulletins) {
    // Numbers start at 1 and the arrays at 0. A number of 0 would turn into a huge index, so
    // callers must keep to 1 to 5; if a number is given twice, the later entry wins.
    const auto n = static_cast<std::size_t>(bulletin.number - 1);
    config.Active[n] = 1;
    config.FileName[n].Assign(bulletin.file_name);
    config.Contents[n] = bulletin.contents;
  }
  return config;
}

void WriteConfigIn(const std::string& directory, const config::ConfigRecord& config) {
  config::ConfigRecordBytes bytes = config::EncodeConfigRecord(config);
  WriteBytes(directory + "/QUILBEX.CFG",
             std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string SnapshotEntry(const std::string& path, std::uint64_t skip_bytes) {
  std::uint64_t size = fs::file_size(path);
  // A file of exactly `skip_bytes` is already listed by size alone. A change that keeps the size
  // of such a file does not show in a comparison.
  return size >= skip_bytes ? "<" + std::to_string(size) + " bytes>" : ReadBytes(path);
}

// A run's lock file stays where it was made, empty, as part of the board's directories:
// snapshots leave it out (tests of its own look at it by name).
namespace {
bool IsLockFile(const fs::path& path) { return path.filename() == files::kLockFileName; }
}  // namespace

FileSnapshot SnapshotFiles(const std::string& directory, std::uint64_t skip_bytes) {
  FileSnapshot snapshot;
  std::error_code ignored;
  // With the error code, a directory that cannot be opened gives an empty snapshot instead of an
  // exception.
  for (const auto& entry : fs::recursive_directory_iterator(directory, ignored)) {
    if (!entry.is_regular_file(ignored) || IsLockFile(entry.path())) continue;
    std::string name = fs::relative(entry.path(), directory).string();
    snapshot[name] = SnapshotEntry(entry.path().string(), skip_bytes);
  }
  return snapshot;
}

#ifndef _WIN32
FileSnapshot SnapshotKinds(const std::string& directory) {
  FileSnapshot snapshot;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(directory, ignored)) {
    if (IsLockFile(entry.path())) continue;
    struct stat info {};
    // lstat describes a link itself rather than its target, so dangling links are listed too. An
    // entry that cannot be examined is left out.
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    const char* kind = S_ISREG(info.st_mode)    ? "file"
                       : S_ISDIR(info.st_mode)  ? "directory"
                       : S_ISLNK(info.st_mode)  ? "link"
                       : S_ISFIFO(info.st_mode) ? "fifo"
                       : S_ISSOCK(info.st_mode) ? "socket"
                       : S_ISCHR(info.st_mode)  ? "character device"
                                                : "other";
    char mode[8];
    // The mask leaves at most four octal digits, so the text and its ending zero fit in the
    // buffer.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    std::string line = std::string(kind) + " " + mode + " " + std::to_string(info.st_uid) + ":" +
                       std::to_string(info.st_gid);
    if (S_ISLNK(info.st_mode)) line += " -> " + fs::read_symlink(entry.path(), ignored).string();
    // lexically_relative works on the path's text alone, which keeps a link under its own name;
    // fs::relative would resolve it to its target.
    snapshot[entry.path().lexically_relative(directory).string()] = line;
  }
  return snapshot;
}

#endif

FileSnapshot SnapshotBulletins(const std::string& directory) {
  return SnapshotFiles(directory + "/" + kBoardBulletins);
}

std::string DescribeChanges(const FileSnapshot& expected, const FileSnapshot& actual) {
  std::string changes;
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      changes += name + ": gone\n";
    } else if (found->second != bytes) {
      // These are lengths of the snapshot's strings. For a file listed by size only, or an entry
      // of SnapshotKinds, that is the length of the description, not of the file.
      changes += name + ": " + std::to_string(found->second.size()) + " bytes instead of the " +
                 std::to_string(bytes.size()) + " expected, or other bytes\n";
    }
  }
  // The first pass cannot see names missing from `expected`, so a second one looks for them.
  for (const auto& [name, bytes] : actual) {
    if (expected.count(name) == 0) changes += name + ": appeared\n";
  }
  return changes;
}

std::vector<std::string> LeftoverFiles(const std::string& directory) {
  std::vector<std::string> leftovers;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(directory, ignored)) {
    std::string name = entry.path().filename().string();
    // Only the ending counts, with case: "A.tmp" is listed, "A.TMP" is not.
    if (EndsWith(name, ".tmp") || EndsWith(name, ".$$$")) {
      leftovers.push_back(fs::relative(entry.path(), directory).string());
    }
  }
  return leftovers;
}

}  // namespace quilbex::testing
