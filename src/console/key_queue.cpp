// The decoded keys a keyboard holds until they are read.
#include "console/key_queue.h"

#include "console/keyboard.h"

namespace quilbex::console {

void KeyQueue::Add(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<std::uint8_t>(c));
}

std::uint8_t KeyQueue::Take() {
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  const bool scan_code = scan_code_next_;
  scan_code_next_ = !scan_code && key == control::kNoCharacter;
  if (!scan_code && key == control::kCtrlC) throw UserBreak();
  return key;
}

}  // namespace quilbex::console
