// Reading text the way DOS programs read it, one line at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quilbex::base {

constexpr std::size_t kMaxLineLength = 255;
constexpr char kEndOfText = 0x1A;

// Reads lines from the bytes of a text file. A line ends at CR, at 0x1A or at the end;
// it keeps at most 255 characters, and the rest of a longer line, the CR and one LF
// after it are skipped. A lone LF is data. The text is at its end when no bytes remain
// or the next byte is 0x1A.
class TextReader {
 public:
  explicit TextReader(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const;
  std::string ReadLine();
  // The same line as ReadLine, viewed in the bytes: nothing is copied.
  std::string_view NextLine();

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace quilbex::base
