// Upper-casing as DOS does it for names and typed text: only "a" to "z" change.
#pragma once

#include <string>
#include <string_view>

namespace quilbex::base {

// Code page 437 letters above 127 stay as they are.
constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Each byte upper-cased the same way; the length stays.
std::string UpperAscii(std::string_view text);

}  // namespace quilbex::base
