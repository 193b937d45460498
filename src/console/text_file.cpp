// Reading text the way DOS programs read it.
#include "console/text_file.h"

namespace quilbex::console {

bool TextReader::AtEnd() const {
  return position_ >= bytes_.size() || bytes_[position_] == kEndOfText;
}

std::string TextReader::ReadLine() {
  std::string line;
  while (position_ < bytes_.size()) {
    char c = bytes_[position_];
    if (c == '\r' || c == kEndOfText) break;
    if (line.size() < kMaxLineLength) line.push_back(c);
    ++position_;
  }
  // The line end: CR and one LF after it. A 0x1A stays, so the text reads as ended.
  if (position_ < bytes_.size() && bytes_[position_] == '\r') {
    ++position_;
    if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
  }
  return line;
}

}  // namespace quilbex::console
