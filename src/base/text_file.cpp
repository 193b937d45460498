// Reading text the way DOS programs read it.
#include "base/text_file.h"

#include <algorithm>

namespace quilbex::base {

bool TextReader::AtEnd() const {
  return position_ >= bytes_.size() || bytes_[position_] == kEndOfText;
}

std::string TextReader::ReadLine() { return std::string(NextLine()); }

std::string_view TextReader::NextLine() {
  // The line ends at the first CR or 0x1A, whichever comes first.
  const std::string_view rest = bytes_.substr(position_);
  std::size_t length = std::min(rest.find('\r'), rest.size());
  length = std::min(rest.substr(0, length).find(kEndOfText), length);
  const std::size_t end = position_ + length;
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

}  // namespace quilbex::base
