// Boards whose directory and file names hold code page 437 bytes of 128 and above, as a
// sysop who types accented letters in QUILBEX /C makes them: the Windows build and the
// Linux build must write the same bulletins under the same names on them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quilbex::board {

// The DOS names of one such board, all below drive C:.
struct Cp437Board {
  std::string host_config_path;  // C:\<top>\<name>.DAT
  std::array<std::string, 5> bulletin_names;  // up to 8 bytes each
};

// Chooses the names from `seed` (the same board for the same seed on every machine) and
// writes the board below `directory`, which stands for drive C:. The directories are made
// as today's DOS emulators make them: their bytes of 128 and above in UTF-8, and some
// ASCII letters in lower case, so that they are found ignoring case. `error` says what
// failed.
bool WriteCp437Board(const std::string& directory, std::uint32_t seed, std::uint32_t user_count,
                     Cp437Board& board, std::string& error);

}  // namespace quilbex::board
