// DOS file names mapped onto the host's file system: drives, separators, case.
#include "dos_names/dos_path.h"

#include <filesystem>
#include <vector>

#include "base/ascii.h"
#include "base/message_text.h"
#include "dos_names/dos_path_native.h"
#include "dos_names/native_name.h"

namespace quilbex::dos_names {

namespace {

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/' || directory.back() == NativeSeparator()) {
    return directory + std::string(name);
  }
  return directory + NativeSeparator() + std::string(name);
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

std::string Utf8Of(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The entry of `directory` that DOS component `component` names: a spelling that exists
// as it is wins over one that matches ignoring case; one that matches nothing keeps the
// first spelling, so a new file takes the name the program gave it.
std::string HostName(const std::string& directory, std::string_view component) {
  const std::vector<std::string> spellings = HostSpellings(component);
  for (const std::string& spelling : spellings) {
    if (EntryExists(Join(directory, spelling))) return spelling;
  }
  for (const std::string& spelling : spellings) {
    if (std::optional<std::string> match = FindEntryIgnoringCase(directory, spelling)) return *match;
  }
  return spellings.front();
}

}  // namespace

// `directory` made absolute against the current directory, so every message names a file
// the sysop can find from anywhere; as it is when the current directory is gone.
std::string AbsoluteDirectory(const std::string& directory) {
  // A POSIX path from the root, as a drive is mostly mapped, is whole without parsing.
  if (NativeSeparator() == '/' && !directory.empty() && directory.front() == '/') return directory;
  std::filesystem::path given(std::u8string(directory.begin(), directory.end()));
  if (!directory.empty() && given.is_absolute()) return directory;
  // A network name (\\SERVER\BBS) is whole already, whatever the library makes of it.
  auto separator = [](char c) { return c == '/' || c == NativeSeparator(); };
  if (directory.size() > 1 && separator(directory[0]) && separator(directory[1])) return directory;
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return directory;
  if (directory.empty() || directory == ".") return Utf8Of(current);
  return Utf8Of(current / given);
}

std::string PathInMessage(const std::string& host_path) {
  return base::TextInMessage(Utf8ToCp437(host_path));
}

std::string DriveVariableName(char letter) {
  return std::string("QUILBEX_DRIVE_") + base::UpperAscii(letter);
}

Result<std::string> ResolveDosPath(std::string_view dos_name,
                                   const EnvironmentLookup& environment) {
  std::string base;  // "" is the current directory
  std::string_view rest = dos_name;
  bool has_drive = dos_name.size() >= 2 && dos_name[1] == ':' &&
                   ((dos_name[0] >= 'A' && dos_name[0] <= 'Z') ||
                    (dos_name[0] >= 'a' && dos_name[0] <= 'z'));
  std::optional<std::string> mapped;
  if (has_drive) mapped = environment(DriveVariableName(dos_name[0]));
  if (mapped && !mapped->empty()) {
    base = AbsoluteDirectory(*mapped);
    rest = dos_name.substr(2);
  } else if (std::optional<Result<std::string>> native =
                 ResolveUnmappedName(dos_name, has_drive, base)) {
    return *native;
  } else if (base.empty()) {
    base = AbsoluteDirectory("");
  }

  std::vector<std::string_view> components = SplitComponents(rest);
  bool ends_in_separator = !rest.empty() && (rest.back() == '\\' || rest.back() == '/');
  std::string path = base;
  // Components below the drive's directory. As at the root of a DOS drive, ".." there
  // stays where it is: a name from a file never reaches outside the mapped directory.
  int depth = 0;
  for (std::string_view component : components) {
    if (component == "..") {
      if (has_drive && depth == 0) continue;
      --depth;
    } else if (component != ".") {
      ++depth;
    }
    if (component == "." || component == "..") {
      path = Join(path, component);
      continue;
    }
    path = Join(path, HostName(path, component));
  }
  if (path.empty()) path = ".";
  if (ends_in_separator && path.back() != '/' && path.back() != NativeSeparator()) {
    path += NativeSeparator();
  }
  return path;
}

}  // namespace quilbex::dos_names
