// The keyboard as DOS programs see it: one byte a read, function and cursor keys as 0
// followed by their scan code.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "console/scan_codes.h"

namespace quilbex::console {

// The control characters that keys give and the screen acts on.
namespace control {
constexpr std::uint8_t kNoCharacter = 0;  // a key without a character: its scan code follows
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;  // also Enter
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kDelete = 0x7F;  // what many terminals send for Backspace
}  // namespace control

// A user break (Ctrl-C, Ctrl-Break, or the keyboard closed): the process ends at once
// with exit code 255 and unsaved changes are lost. The driver catches it at the top.
struct UserBreak : std::runtime_error {
  UserBreak() : std::runtime_error("user break") {}
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // One key without echo. A key without a character gives 0, and its scan code at the
  // next read. Throws UserBreak on Ctrl-C or when no more keys can come.
  virtual std::uint8_t ReadKey() = 0;
};

}  // namespace quilbex::console
