// The decoded keys a keyboard holds until they are read, one byte a read.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

namespace quilbex::console {

// Keys in the order they were decoded. A key without a character comes as 0 and its scan
// code; that scan code is never taken for a control key, so Ctrl-@ (0, 3) is a key like
// the others and only a byte 3 of its own, Ctrl-C, is a user break.
class KeyQueue {
 public:
  void Add(std::string_view keys);
  bool Empty() const { return keys_.empty(); }
  // The next key byte; throws UserBreak for Ctrl-C. Not to be called when empty.
  std::uint8_t Take();

 private:
  std::deque<std::uint8_t> keys_;
  bool scan_code_next_ = false;  // the byte before the next one was a 0 of its own
};

}  // namespace quilbex::console
