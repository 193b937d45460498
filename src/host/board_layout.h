// The record layouts of the Renegade generations: where each keeps the data and misc
// paths of its main configuration record and the counts of a USERS.DAT record. The
// generation is told by the size of the main configuration file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quilbex::host {

enum class CountWidth {
  kUnsigned16,  // calls and posts of the early boards and Y2Ka2
  kSigned32,    // calls and posts of Renegade 1.x
};

struct BoardLayout {
  const char* Generation;  // as named to the sysop
  // The bytes of record 0 read from the main configuration file; a shorter file is refused.
  std::size_t HostConfigRecordSize;
  std::size_t DataPathOffset;  // CountedString 40: the directory of USERS.DAT
  std::size_t MiscPathOffset;  // CountedString 40: where the board shows bulletins from
  // A 1.x record holds its paths as the board wrote them, always 40 characters at most;
  // the early boards' longer length byte is cut to 40 instead.
  bool RefusesLongPaths;
  std::size_t UserRecordSize;
  std::size_t UploadKOffset;    // signed 32-bit
  std::size_t DownloadKOffset;  // signed 32-bit
  std::size_t CallsOffset;
  std::size_t PostsOffset;
  CountWidth Counts;
  std::size_t StatusOffset;  // first byte of the status set: bit 0 locked out, bit 1 deleted
  // Sizes of the main configuration file that tell this generation; none for the early
  // layout, which is every other size.
  std::array<std::uint64_t, 5> HostFileSizes;
};

// One row per generation. Offsets are bytes from the start of a record; the user name is
// a CountedString at offset 0 in every generation.
inline constexpr std::array<BoardLayout, 4> kBoardLayouts = {{
    //  generation                    record  data  misc  long   user  upK  dnK  calls posts  width                     status  file sizes
    {"the early layout (1993-95)",    7031,     0,   41,  false, 1567, 409, 413, 427,  429,  CountWidth::kUnsigned16,  373,  {}},
    {"04-05 Exp to Y2Ka2",            9473,     0,   41,  true,   512, 399, 403, 435,  437,  CountWidth::kUnsigned16,  362,  {9473}},
    {"Renegade 1.10 to 1.18a",       11323,   275,  316,  true,   528, 470, 474, 478,  482,  CountWidth::kSigned32,    526,  {11323}},
    {"Renegade 1.19 to 1.40",        11392,   275,  316,  true,   562, 490, 494, 498,  502,  CountWidth::kSigned32,    560,  {11392, 11422, 11471, 11473, 12597}},
}};

inline constexpr const BoardLayout& kEarlyLayout = kBoardLayouts[0];
inline constexpr const BoardLayout& kY2Ka2Layout = kBoardLayouts[1];
inline constexpr const BoardLayout& kRenegade110Layout = kBoardLayouts[2];
inline constexpr const BoardLayout& kRenegade119Layout = kBoardLayouts[3];

// The generation that writes a main configuration file of `size_bytes` bytes.
const BoardLayout& LayoutForHostFileSize(std::uint64_t size_bytes);

}  // namespace quilbex::host
