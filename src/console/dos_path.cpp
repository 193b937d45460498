// DOS file names mapped onto the POSIX file system.
#include "console/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace quilbex::console {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// The entry of `directory` that matches `name` ignoring case; the first in sorted order
// when several do, so the choice does not depend on the directory's order.
std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (SameIgnoringCase(candidate, name) && (!found || candidate < *found)) {
      found = std::string(candidate);
    }
  }
  ::closedir(dir);
  return found;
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

// `directory` made absolute against the current directory, so every message names a file
// the sysop can find from anywhere; as it is when the current directory is gone.
std::string AbsoluteDirectory(const std::string& directory) {
  if (!directory.empty() && directory[0] == '/') return directory;
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return directory;
  if (directory.empty() || directory == ".") return current.string();
  return (current / directory).string();
}

}  // namespace

std::optional<std::string> LookUpSystemEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string DriveVariableName(char letter) {
  return std::string("QUILBEX_DRIVE_") + UpperAscii(letter);
}

ResolvedPath ResolveDosPath(std::string_view dos_name, const EnvironmentLookup& environment) {
#ifdef _WIN32
  return {true, std::string(dos_name), {}};
#else
  std::string base;  // "" is the current directory
  std::string_view rest = dos_name;
  bool has_drive = dos_name.size() >= 2 && dos_name[1] == ':' &&
                   ((dos_name[0] >= 'A' && dos_name[0] <= 'Z') ||
                    (dos_name[0] >= 'a' && dos_name[0] <= 'z'));
  if (has_drive) {
    std::string variable = DriveVariableName(dos_name[0]);
    std::optional<std::string> mapped = environment(variable);
    if (!mapped || mapped->empty()) {
      return {false, {},
              "drive " + std::string(1, UpperAscii(dos_name[0])) +
                  ": is not mapped; set " + variable + " to the directory that stands for it"};
    }
    base = AbsoluteDirectory(*mapped);
    rest = dos_name.substr(2);
  } else if (!dos_name.empty() && (dos_name[0] == '/' || dos_name[0] == '\\')) {
    base = "/";
  } else {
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
    std::string exact = Join(path, component);
    if (component == "." || component == ".." || Exists(exact)) {
      path = exact;
    } else if (std::optional<std::string> match = FindIgnoringCase(path, component)) {
      path = Join(path, *match);
    } else {
      path = exact;  // a new file, or a name that does not exist: as written
    }
  }
  if (path.empty()) path = ".";
  if (ends_in_separator && path.back() != '/') path += '/';
  return {true, path, {}};
#endif
}

}  // namespace quilbex::console
