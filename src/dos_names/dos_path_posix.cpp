// DOS names on POSIX: every drive is mapped by its variable, names are found ignoring case,
// and a byte of 128 or more is spelt in UTF-8 (an entry spelt in the raw bytes still matches).
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

#include "base/ascii.h"
#include "dos_names/dos_path_native.h"
#include "dos_names/native_name.h"

namespace quilbex::dos_names {

namespace {

// Answers what ResolveDosPath asks of the host while it walks a name. ResolveUnmappedName settles
// the starting directory or the failure; then, for each component, HostSpellings supplies
// candidates, EntryExists tries them as written, and FindEntryIgnoringCase lists the directory
// only when none exists. Nothing is cached between calls.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (base::UpperAscii(a[i]) != base::UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> LookUpSystemEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

char NativeSeparator() { return '/'; }

std::vector<std::string> HostSpellings(std::string_view dos_component) {
  std::vector<std::string> spellings{DosNameToUtf8(dos_component)};
  // USERS.DAT converts to itself and gives one spelling; a name with byte 0x82 converts to 0xC3
  // 0xA9 there, so its raw form is added second.
  if (spellings.front() != dos_component) spellings.emplace_back(dos_component);
  return spellings;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> FindEntryIgnoringCase(const std::string& directory,
                                                 std::string_view name) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    // readdir promises no order, so the smallest name by bytes is kept: Users.dat beats users.dat.
    // It is copied because the next readdir may overwrite the entry.
    if (SameIgnoringCase(candidate, name) && (!found || candidate < *found)) {
      found = std::string(candidate);
    }
  }
  ::closedir(dir);
  return found;
}

std::optional<Result<std::string>> ResolveUnmappedName(std::string_view dos_name, bool has_drive,
                                                       std::string& base) {
  if (has_drive) {
    const std::string variable = DriveVariableName(dos_name[0]);
    return Result<std::string>(quilbex::Failure(
        "drive " + std::string(1, base::UpperAscii(dos_name[0])) + ": is not mapped; set " +
        variable + " to the directory that stands for it"));
  }
  // A leading separator starts the walk at the root; otherwise base stays empty and the caller
  // uses the current directory.
  if (!dos_name.empty() && (dos_name[0] == '/' || dos_name[0] == '\\')) base = "/";
  return std::nullopt;
}

}  // namespace quilbex::dos_names
