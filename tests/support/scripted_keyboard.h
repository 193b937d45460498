// The keyboard of the tests: a fixed sequence of key bytes, a break when it runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/keyboard.h"

namespace quilbex::testing {

class ScriptedKeyboard : public console::Keyboard {
 public:
  explicit ScriptedKeyboard(std::string_view keys = {}) { Add(keys); }
  void Add(std::string_view keys) {
    for (char c : keys) keys_.push_back(static_cast<std::uint8_t>(c));
  }
  std::uint8_t ReadKey() override {
    if (keys_.empty()) throw console::UserBreak();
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

}  // namespace quilbex::testing
