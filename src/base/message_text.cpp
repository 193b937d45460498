// Board text as message text: see message_text.h.
#include "base/message_text.h"

namespace quilbex::base {

void AppendInMessage(std::string& out, char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value < 0x20 || value == 0x7F) {
    out += '^';
    out += static_cast<char>(value ^ 0x40);  // 0x1B is '[', 0x7F is '?'
    return;
  }
  out += byte;
}

std::string TextInMessage(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char byte : text) AppendInMessage(shown, byte);
  return shown;
}

}  // namespace quilbex::base
