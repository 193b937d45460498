// Little-endian fields and Pascal-style counted strings inside fixed byte records.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilbex::base {

inline std::uint16_t ReadLe16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t ReadLeU32(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

inline std::int32_t ReadLe32(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::int32_t>(ReadLeU32(bytes, offset));
}

inline void WriteLe16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteLe32(std::uint8_t* bytes, std::size_t offset, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A string of capacity N stored as one length byte and N bytes. Assignment cuts the text
// to N characters; the bytes after the text are zero. A stored length above N (a file not
// written by this program) reads as N characters, never past the field.
template <std::size_t N>
struct CountedString {
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kSizeBytes = N + 1;

  std::array<std::uint8_t, N + 1> bytes{};

  CountedString() = default;
  CountedString(std::string_view text) { Assign(text); }  // NOLINT: plain text converts

  std::size_t Length() const { return std::min<std::size_t>(bytes[0], N); }
  std::string Text() const {
    return std::string(reinterpret_cast<const char*>(bytes.data() + 1), Length());
  }
  void Assign(std::string_view text) {
    bytes.fill(0);
    std::size_t length = std::min(text.size(), N);
    bytes[0] = static_cast<std::uint8_t>(length);
    std::copy_n(text.begin(), length, bytes.begin() + 1);
  }
  void Decode(const std::uint8_t* record, std::size_t offset) {
    std::copy_n(record + offset, N + 1, bytes.begin());
  }
  void Encode(std::uint8_t* record, std::size_t offset) const {
    std::copy_n(bytes.begin(), N + 1, record + offset);
  }
};

}  // namespace quilbex::base
