// Fuzz target: any main configuration file of any generation either gives two usable
// directories, taken from that generation's offsets, or a failure naming the file.
//
// Input: byte 0 picks the file size (the input's own size, or one that tells a 1.x or
// Y2Ka2 board, padded with zeros), the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "files/files.h"
#include "fuzz_directory.h"
#include "host/board_layout.h"
#include "host/host_config.h"

namespace {

using namespace quilbex;

void Check(bool holds) {
  if (!holds) std::abort();
}

constexpr std::size_t kTellingSizes[] = {9473, 11323, 11392, 11422, 11471, 11473, 12597};

// The text a usable directory at `offset` must give.
std::string ExpectedDirectory(const std::string& file, std::size_t offset) {
  std::size_t length = static_cast<std::uint8_t>(file[offset]);
  return file.substr(offset + 1, std::min<std::size_t>(length, 40));
}

bool UsablePath(const std::string& text) {
  return text.size() <= 40 &&
         std::none_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < 32; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t choice = data[0] % (std::size(kTellingSizes) + 1);
  if (choice > 0) file.resize(kTellingSizes[choice - 1], '\0');
  const std::string path = fuzzing::FuzzDirectory() + "RENEGADE.DAT";
  Check(fuzzing::WriteFuzzFile(path, file));

  config::ConfigRecord config = config::CreateDefaultConfig();
  // Found whatever the case of the name.
  const std::string stored = fuzzing::FuzzDirectory() + "renegade.dat";
  config.HostConfigPath.Assign(stored);
  Check(config.HostConfigPath.Text() == stored);
  Result<host::HostDirectories> outcome = host::ReadHostConfig(config);
  const host::BoardLayout& layout = host::LayoutForHostFileSize(file.size());
  if (!outcome) {
    Check(outcome.error().reason.find(stored) != std::string::npos);
    return 0;
  }
  const host::HostDirectories& directories = *outcome;
  Check(directories.Layout == &layout);
  Check(file.size() >= layout.HostConfigRecordSize);
  std::string data_directory = directories.DataDirectory.Text();
  std::string misc_directory = directories.BulletinDirectory.Text();
  Check(UsablePath(data_directory) && UsablePath(misc_directory));
  Check(data_directory == ExpectedDirectory(file, layout.DataPathOffset));
  Check(misc_directory == ExpectedDirectory(file, layout.MiscPathOffset));
  if (layout.RefusesLongPaths) {
    Check(static_cast<std::uint8_t>(file[layout.DataPathOffset]) <= 40);
    Check(static_cast<std::uint8_t>(file[layout.MiscPathOffset]) <= 40);
  }

  // The decoder reads only inside a record of its layout's size.
  std::vector<std::uint8_t> record(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(layout.HostConfigRecordSize));
  host::HostConfigRecord decoded = host::DecodeHostConfigRecord(layout, record.data());
  Check(decoded.DataDirectory.Text() == data_directory);
  return 0;
}
