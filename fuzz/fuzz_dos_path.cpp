// Fuzz target: any DOS name, with any directory mapped to its drive, resolves to a path or
// to a failure that says which variable to set; below a drive's directory ".." never
// climbs out of it.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dos_names/dos_path.h"

namespace {

using quilbex::Result;
using quilbex::dos_names::DriveVariableName;
using quilbex::dos_names::ResolveDosPath;

// A small board to match names against: bbs/Data/USERS.DAT and bbs/renegade.dat. Kept
// until the process ends, when it is removed.
const std::string& BoardDirectory() {
  static const std::string& board = *new std::string([] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilbex_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::path root(pattern);
    std::filesystem::create_directories(root / "bbs" / "Data");
    std::filesystem::create_directories(root / "bbs" / "Bulls");
    for (const char* file : {"bbs/Data/USERS.DAT", "bbs/renegade.dat", "bbs/Bulls/BULL1.ANS"}) {
      std::FILE* f = std::fopen((root / file).c_str(), "w");
      if (f != nullptr) std::fclose(f);
    }
    std::atexit([] { std::filesystem::remove_all(BoardDirectory()); });
    return pattern;
  }());
  return board;
}

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The path below the drive's directory never goes above it: walking its components,
// ".." is never taken at the top.
bool StaysBelow(std::string_view below) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= below.size(); ++i) {
    if (i < below.size() && below[i] != '/') continue;
    std::string_view component = below.substr(start, i - start);
    start = i + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (--depth < 0) return false;
    } else {
      ++depth;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Byte 0 chooses the drive's directory: the board, the board with a trailing slash,
  // none, or a fuzzed text up to the first newline. The rest is the DOS name.
  const std::uint8_t choice = data[0] & 3;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<std::string> mapped;
  if (choice == 0) mapped = BoardDirectory();
  if (choice == 1) mapped = BoardDirectory() + "/";
  if (choice == 3) {
    std::size_t newline = rest.find('\n');
    if (newline == std::string_view::npos) return 0;
    mapped = std::string(rest.substr(0, newline));
    rest.remove_prefix(newline + 1);
  }
  const std::string_view name = rest;
  auto environment = [&mapped](const std::string& variable) -> std::optional<std::string> {
    if (variable.rfind("QUILBEX_DRIVE_", 0) != 0) std::abort();  // only drives are looked up
    return mapped;
  };

  Result<std::string> resolved = ResolveDosPath(name, environment);
  if (!HasDrive(name)) {
    if (!resolved || resolved->empty()) std::abort();
    return 0;
  }
  if (!mapped || mapped->empty()) {
    if (resolved) std::abort();
    if (resolved.error().reason.find(DriveVariableName(name[0])) == std::string::npos) std::abort();
    return 0;
  }
  if (!resolved) std::abort();
  // A relative drive directory is taken from the current directory.
  std::string base = *mapped;
  if (base == ".") base = std::filesystem::current_path().string();
  if (base.front() != '/') base = (std::filesystem::current_path() / base).string();
  if (resolved->compare(0, base.size(), base) != 0) std::abort();
  if (!StaysBelow(std::string_view(*resolved).substr(base.size()))) std::abort();
  return 0;
}
