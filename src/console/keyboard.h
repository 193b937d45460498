// The keyboard as DOS programs see it: one byte a read, function and cursor keys as 0
// followed by their scan code.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Feeds a fixed sequence of key bytes; a break when it runs out.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(std::string_view keys = {}) { Add(keys); }
  void Add(std::string_view keys) {
    for (char c : keys) keys_.push_back(static_cast<std::uint8_t>(c));
  }
  std::uint8_t ReadKey() override {
    if (keys_.empty()) throw UserBreak();
    std::uint8_t key = keys_.front();
    keys_.pop_front();
    ++keys_read_;
    return key;
  }
  std::size_t Remaining() const { return keys_.size(); }
  std::size_t KeysRead() const { return keys_read_; }

 private:
  std::deque<std::uint8_t> keys_;
  std::size_t keys_read_ = 0;
};

// The two reads that a key without a character gives, for scripts: Key(scan::kPageDown).
inline std::string Key(std::uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

}  // namespace quilbex::console
