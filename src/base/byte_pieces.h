// Bytes held as pieces one after the other (a bulletin's lists), never joined until
// something needs them in one buffer.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quilbex::base {

inline std::size_t SizeOfPieces(std::span<const std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  return size;
}

inline std::string JoinPieces(std::span<const std::string_view> pieces) {
  std::string bytes;
  bytes.reserve(SizeOfPieces(pieces));
  for (std::string_view piece : pieces) bytes += piece;
  return bytes;
}

}  // namespace quilbex::base
