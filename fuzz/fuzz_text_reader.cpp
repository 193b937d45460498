// Fuzz target: the DOS text-line reader ends on any bytes, keeps its line limit, never
// hands out a line terminator, and gives back the text's bytes in order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"

using quilbex::base::kEndOfText;
using quilbex::base::kMaxLineLength;

namespace {

// The lines the DOS rule gives, worked out directly: split at CR (one LF after it is part
// of the line end), stop at 0x1A, cut every line to 255 characters.
std::vector<std::string> ExpectedLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < text.size() && text[position] != kEndOfText) {
    std::size_t end = position;
    while (end < text.size() && text[end] != '\r' && text[end] != kEndOfText) ++end;
    std::string_view line = text.substr(position, end - position);
    lines.emplace_back(line.substr(0, kMaxLineLength));
    position = end;
    if (position < text.size() && text[position] == '\r') {
      ++position;
      if (position < text.size() && text[position] == '\n') ++position;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quilbex::base::TextReader reader(text);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    std::string line = reader.ReadLine();
    if (line.size() > kMaxLineLength) std::abort();
    // A lone LF is data; CR and 0x1A only ever end a line.
    if (line.find('\r') != std::string::npos) std::abort();
    if (line.find(kEndOfText) != std::string::npos) std::abort();
    if (lines.size() >= size) std::abort();  // every line read consumes at least one byte
    lines.push_back(line);
  }
  // Reading at the end gives empty text and stays at the end.
  if (!reader.ReadLine().empty() || !reader.AtEnd()) std::abort();
  // The reader gives the same lines as the rule worked out directly.
  if (lines != ExpectedLines(text)) std::abort();
  return 0;
}
