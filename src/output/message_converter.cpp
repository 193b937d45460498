// The .MSG form of a bulletin.
#include "output/message_converter.h"

#include <algorithm>

#include "base/text_file.h"

namespace quilbex::output {

namespace {

constexpr std::string_view kSequenceStart = "\x1B[";
constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr std::string_view kClearScreenMark = "@7";

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void AppendMessageLine(std::string& out, std::string_view line) {
  // One pass, left to right, as if the line were searched again from its start after
  // every change: what is already written holds no ESC "[", so the first one is always
  // where the written text ends in ESC and the line goes on with "[". A lone ESC left
  // before a removed sequence meets a "[" after it that way too.
  const std::size_t start = out.size();
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t bracket = std::min(line.find('[', at), line.size());
    out.append(line, at, bracket - at);
    if (bracket == line.size()) return;
    at = bracket + 1;
    if (out.size() == start || out.back() != kSequenceStart[0]) {
      out += '[';
      continue;
    }
    // The sequence runs to the first ASCII letter after it.
    std::size_t end = at;
    while (end < line.size() && !IsAsciiLetter(line[end])) ++end;
    out.pop_back();
    // No final letter on this line: the sequence runs to the line's end.
    if (end == line.size()) return;
    if (end == at + 1 && line[at] == kClearScreen[2] && line[end] == kClearScreen[3]) {
      // The clear-screen mark drops whatever stood before it on the line.
      out.resize(start);
      out += kClearScreenMark;
    }
    at = end + 1;
  }
}

std::string ConvertToMessageText(std::string_view ans_bytes) {
  std::string text;
  text.reserve(ans_bytes.size());
  base::TextReader reader(ans_bytes);
  // The end test comes first: an empty bulletin file gives an empty .MSG file.
  while (!reader.AtEnd()) {
    AppendMessageLine(text, reader.NextLine());
    text += "\r\n";
  }
  return text;
}

ListTexts ConvertToMessageLists(const ListTexts& lists) {
  ListTexts messages;
  for (std::size_t k = 0; k < lists.size(); ++k) messages[k] = ConvertToMessageText(lists[k]);
  return messages;
}

}  // namespace quilbex::output
