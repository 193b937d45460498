// How deep quilbex.toml may go, looked at before the TOML parser reads it: the parser
// recurses on each dotted part of a key and each list or table inside another, so a file
// well under the size limit could otherwise run it out of stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A list, inline table or quoted string begun before a place of the text and not closed
// there: what a mistake the parser finds later in it is about.
struct OpenPart {
  char kind;                 // '[' a list, '{' an inline table, '"' or '\'' a string
  bool multi_line = false;   // a string in three quotes
  std::uint32_t line = 1;    // where it begins, as the parser counts
  std::uint32_t column = 1;
};

// What stands open just before `line`:`column`, innermost last.
std::vector<OpenPart> FindOpenBefore(std::string_view text, std::uint32_t line,
                                     std::uint32_t column);

}  // namespace quilbex::settings
