// A directory of the fuzz process's own, under the current one, for the files a target must
// open by name. Relative, so it fits a 40-character DOS path field, and the current
// directory stays where libFuzzer's own paths are relative to; removed at exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quilbex::fuzzing {

inline const std::string& FuzzDirectory() {
  static const std::string directory = [] {
    std::string name = "quilbex-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(name);
    static const std::string removed = name;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return name + "/";
  }();
  return directory;
}

// Writes `bytes` as the whole file at `path`; false when it cannot.
inline bool WriteFuzzFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace quilbex::fuzzing
