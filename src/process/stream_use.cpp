// What the standard streams mean for a run.
#include "process/streams.h"

#include <string>
#include <string_view>

namespace quilbex::process {

// Both functions decide from their arguments alone; a locale whose character set is absent or
// unknown ends as ASCII.
StreamUse DecideStreamUse(StreamKind output, StreamKind errors) {
  StreamUse use;
  use.draw_screen = output == StreamKind::kTerminal;
  // With the screen drawn, errors on a terminal or kOther give false; without it, always true.
  use.messages_to_errors =
      !use.draw_screen || errors == StreamKind::kFile || errors == StreamKind::kPipe;
  return use;
}

TextEncoding EncodingOfLocale(const char* locale_name) {
  if (locale_name == nullptr) return TextEncoding::kAscii;
  // The character set follows the "." and ends at "@": "en_US.UTF-8@euro".
  std::string_view name(locale_name);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return TextEncoding::kAscii;
  std::string set;
  // Without an "@", npos - dot - 1 is still a huge count, which substr cuts at the name's end.
  for (char c : name.substr(dot + 1, name.find('@', dot) - dot - 1)) {
    // "UTF-8" and "utf8" both become "UTF8".
    if (c != '-' && c != '_') set += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (set == "UTF8") return TextEncoding::kUtf8;
  if (set == "CP437" || set == "IBM437" || set == "437") return TextEncoding::kCp437;
  return TextEncoding::kAscii;
}

}  // namespace quilbex::process
