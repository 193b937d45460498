// Reading text the way DOS programs read it.
#include "base/text_file.h"

#include <algorithm>

namespace quilbex::console {

bool TextReader::AtEnd() const {
  return position_ >= bytes_.size() || bytes_[position_] == kEndOfText;
}

std::string_view TextReader::NextLine() {
  std::size_t end = bytes_.find_first_of(std::string_view("\r\x1A", 2), position_);
  if (end == std::string_view::npos) end = bytes_.size();
  // The rest of a longer line is skipped.
  std::string_view line = bytes_.substr(position_, std::min(end - position_, kMaxLineLength));
  position_ = end;
  // The line end: CR and one LF after it. A 0x1A stays, so the text reads as ended.
  if (position_ < bytes_.size() && bytes_[position_] == '\r') {
    ++position_;
    if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
  }
  return line;
}

}  // namespace quilbex::console
