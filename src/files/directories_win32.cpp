// Directories beside QUILBEX.CFG: the Windows side of directories.h, through the standard library.
#include "files/directories.h"

#include <filesystem>
#include <system_error>

namespace quilbex::files {

namespace fs = std::filesystem;

namespace {

Result<void> StandingThere(const std::string& path, const fs::file_status& status) {
  if (fs::is_directory(status)) return Result<void>{};
  (void)path;
  const char* what = fs::is_symlink(status) ? "a link" : "not a directory";
  return quilbex::Failure("is " + std::string(what) +
                                 "; it was left as it is. Move it away, or make it a directory",
                             Fault::kNotAFile);
}

}  // namespace

// The status is taken without following links, so a link is seen as itself and is refused even
// when it leads to a directory.
Result<void> MakeDirectoryIfMissing(const std::string& path) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) {
    // create_directory returns false with no error when a directory already stands there, which
    // counts as success here.
    if (fs::create_directory(path, error) || !error) return Result<void>{};
    // Another run may have made it a moment ago.
    status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) return quilbex::Failure(error.message());
  }
  return StandingThere(path, status);
}

Result<void> CheckMakeDirectory(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  // Anything already there gets the same answer as in MakeDirectoryIfMissing; only a missing entry
  // leads on to testing the parent.
  if (status.type() != fs::file_type::not_found) return StandingThere(path, status);
  const fs::path parent = fs::path(path).parent_path();
  // A bare name such as "lists" has an empty parent path, which stands for the current directory.
  if (Result<void> creatable = CheckCreateIn(parent.empty() ? "." : parent.string()); !creatable) {
    return creatable;
  }
  return Result<void>{};
}

Result<std::vector<std::string>> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) {
    return quilbex::Failure("No such file or directory", Fault::kMissing);
  }
  // A link to a directory is refused here, before directory_iterator would follow it.
  if (Result<void> there = StandingThere(path, status); !there) return there.error();
  // Both the constructor and increment report through error instead of throwing. A failure also
  // ends the loop, so error must be checked afterwards, or a partial list would pass as a complete
  // one.
  for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
    // As UTF-8 on every host: a name the Windows code page cannot spell is no reason to fail.
    const std::u8string name = entry->path().filename().u8string();
    // Copies the UTF-8 bytes one by one, since a u8string does not convert to std::string.
    names.emplace_back(name.begin(), name.end());
  }
  if (error) return quilbex::Failure(error.message());
  return names;
}

}  // namespace quilbex::files
