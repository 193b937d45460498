// How deep quilbex.toml may go, looked at before the TOML parser reads it: the parser
// recurses on each dotted part of a key and each list or table inside another, so a file
// well under the size limit could otherwise run it out of stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilbex::settings {

// More than any sysop's settings need (the deepest key they know has four parts).
constexpr int kMostKeyParts = 16;
constexpr int kMostNesting = 16;

struct DepthMistake {
  std::uint32_t line = 1;
  std::uint32_t column = 1;  // in characters, as the parser counts them
  std::string what;
};

// The first key or table header with more than kMostKeyParts dotted parts, or the first
// list or inline table nested more than kMostNesting deep; none when the text keeps
// within both. Quoted text and notes after # are passed over.
std::optional<DepthMistake> FindTooDeep(std::string_view text);

}  // namespace quilbex::settings
