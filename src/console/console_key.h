// Key events of the Windows console (what ReadConsoleInputW gives) as the key bytes a DOS
// program reads. Plain data in, so the same table is tested on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace quilbex::console {

// The modifier bits of a key event (the console's dwControlKeyState).
namespace console_keys {
constexpr std::uint32_t kRightAlt = 0x0001;
constexpr std::uint32_t kLeftAlt = 0x0002;
constexpr std::uint32_t kRightCtrl = 0x0004;
constexpr std::uint32_t kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010;
constexpr std::uint32_t kEnhancedKey = 0x0100;
}  // namespace console_keys

struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;  // the console's VK_ code
  std::uint16_t scan_code = 0;    // the keyboard's own (set 1), 0 when the console has none
  char32_t character = 0;         // what the key types, 0 for none
  std::uint32_t modifiers = 0;    // console_keys bits
};

// The key bytes of one event: a character as its code page 437 byte, a function or cursor
// key as 0 and its DOS scan code with the Shift, Ctrl and Alt forms a DOS keyboard gives,
// Alt with a letter or digit as 0 and its scan code. Released keys, lone modifiers and
// characters without a code page 437 byte give nothing; Right Alt with Left Ctrl is AltGr,
// which types characters. A repeated key gives its bytes once per repeat.
std::string DecodeConsoleKey(const ConsoleKeyEvent& event);

}  // namespace quilbex::console
