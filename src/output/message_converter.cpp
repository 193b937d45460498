// The .MSG form of a bulletin.
#include "output/message_converter.h"

#include <cstring>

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
  // before a removed sequence meets a "[" after it that way too. The converted line is
  // never longer than the line, so it is written in place of room taken once.
  const std::size_t start = out.size();
  out.resize(start + line.size());
  char* const first = out.data() + start;
  char* written = first;
  const char* at = line.data();
  const char* const end = at + line.size();
  while (at < end) {
    const void* found = std::memchr(at, '[', static_cast<std::size_t>(end - at));
    const char* const bracket = found != nullptr ? static_cast<const char*>(found) : end;
    std::memcpy(written, at, static_cast<std::size_t>(bracket - at));
    written += bracket - at;
    if (bracket == end) break;
    at = bracket + 1;
    if (written == first || written[-1] != kSequenceStart[0]) {
      *written++ = '[';
      continue;
    }
    // The sequence runs to the first ASCII letter after it.
    const char* letter = at;
    while (letter < end && !IsAsciiLetter(*letter)) ++letter;
    --written;
    // No final letter on this line: the sequence runs to the line's end.
    if (letter == end) break;
    if (letter == at + 1 && *at == kClearScreen[2] && *letter == kClearScreen[3]) {
      // The clear-screen mark drops whatever stood before it on the line.
      written = first;
      for (char c : kClearScreenMark) *written++ = c;
    }
    at = letter + 1;
  }
  out.resize(start + static_cast<std::size_t>(written - first));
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
