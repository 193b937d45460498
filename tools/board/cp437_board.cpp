// Boards with code page 437 names of 128 and above.
#include "board/cp437_board.h"

#include <filesystem>
#include <random>

#include "board/board_writer.h"
#include "dos_names/native_name.h"

namespace quilbex::board {

namespace {

// A DOS name of `min_length` to `max_length` bytes, at least one of them 128 or above:
// upper-case letters, digits and the code page 437 glyphs from 0x80 to 0xFE.
std::string RandomDosName(std::mt19937& random, std::size_t min_length, std::size_t max_length) {
  // Taking the remainder instead of a standard distribution keeps names alike across libraries,
  // whose distributions may differ. For 2 to 6, the remainder of 5 adds 0 to 4.
  const std::size_t length = min_length + random() % (max_length - min_length + 1);
  std::string name;
  bool high = false;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint32_t pick = random() % 3;
    // If no high byte has come up by the last position, one is forced there, so a one-byte name is
    // always a high byte.
    if (pick == 0 || (i + 1 == length && !high)) {
      name.push_back(static_cast<char>(0x80 + random() % 0x7F));
      high = true;
    } else if (pick == 1) {
      name.push_back(static_cast<char>('A' + random() % 26));
    } else {
      name.push_back(static_cast<char>('0' + random() % 10));
    }
  }
  return name;
}

// The directory as an emulator makes it: UTF-8, and about half of its letters lower-case.
std::filesystem::path HostDirectory(std::mt19937& random, std::string_view dos_name) {
  std::string spelt;
  for (char c : dos_name) {
    // Draws a number only for upper-case letters; digits and high bytes pass through unchanged and
    // use none.
    spelt.push_back(c >= 'A' && c <= 'Z' && random() % 2 == 0 ? static_cast<char>(c + 32) : c);
  }
  const std::string utf8 = dos_names::DosNameToUtf8(spelt);
  // The char8_t string marks the bytes as UTF-8; a plain string would be read in the system's code
  // page on Windows.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

bool WriteCp437Board(const std::string& directory, std::uint32_t seed, std::uint32_t user_count,
                     Cp437Board& board, std::string& error) {
  namespace fs = std::filesystem;
  // All names and spellings come from this one generator, so the order of the calls below is part
  // of what a seed means.
  std::mt19937 random(seed);
  const std::string top = RandomDosName(random, 2, 6);
  const std::string data = RandomDosName(random, 2, 6);
  const std::string misc = RandomDosName(random, 2, 6);
  const std::string host_file = RandomDosName(random, 1, 8);
  for (std::string& name : board.bulletin_names) name = RandomDosName(random, 1, 8);
  board.host_config_path = "C:\\" + top + "\\" + host_file + ".DAT";
  // At most 17 bytes, well within the 40 the host record holds for a path.
  const std::string data_directory = "C:\\" + top + "\\" + data + "\\";
  const std::string misc_directory = "C:\\" + top + "\\" + misc + "\\";

  const fs::path top_path = fs::path(directory) / HostDirectory(random, top);
  const fs::path data_path = top_path / HostDirectory(random, data);
  const fs::path misc_path = top_path / HostDirectory(random, misc);
  std::error_code failed;
  fs::create_directories(data_path, failed);
  if (!failed) fs::create_directories(misc_path, failed);
  if (failed) {
    error = "cannot create the board's directories in " + directory + ": " + failed.message();
    return false;
  }
  // Files the board made itself, as the emulator spells them.
  const std::string host_utf8 = dos_names::DosNameToUtf8(host_file + ".DAT");
  const fs::path host_path = top_path / fs::path(std::u8string(host_utf8.begin(), host_utf8.end()));
  // Consecutive seeds step through the layouts in turn, so a run of seeds as long as the table
  // covers each one.
  const host::BoardLayout& layout = host::kBoardLayouts[seed % host::kBoardLayouts.size()];
  // The record holds the DOS spelling in code page bytes, while the file is created under its
  // UTF-8 name.
  if (!WriteHostConfigFile(host_path.string(), data_directory, misc_directory, layout)) {
    error = "cannot write the host file in " + top_path.string();
    return false;
  }
  UserFileWriter users;
  const std::string user_file = (data_path / "USERS.DAT").string();
  if (!users.Open(user_file, layout)) {
    error = "cannot create " + user_file;
    return false;
  }
  // Seed 7 starts at demo user 7, so boards with neighbouring seeds share most of their users.
  for (std::uint32_t i = 0; i < user_count; ++i) users.Append(DemoUser(i + seed));
  if (!users.Close()) {
    error = "cannot write " + user_file;
    return false;
  }
  return true;
}

}  // namespace quilbex::board
