// SHA-256 of bulletin bytes, so the tests and the benchmark can hold a short fingerprint
// of what a known-good run wrote instead of the whole files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilbex::board {

// Takes bytes in any number of pieces; Finish gives the digest as 64 lower-case hex digits.
class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  std::string Finish();

 private:
  void AddBlock(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t total_bytes_ = 0;
};

// The digest of `bytes` in one call.
std::string Sha256Hex(std::string_view bytes);

}  // namespace quilbex::board
