// Fuzz target: the .MSG converter ends on any text, leaves no ESC "[" behind, keeps one
// line for every line of the bulletin, and only ever removes characters (or marks a
// clear screen with "@7").
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "output/message_converter.h"

namespace {

constexpr std::string_view kSequenceStart = "\x1B[";
constexpr std::string_view kClearScreenMark = "@7";

std::string ConvertMessageLine(std::string_view line) {
  std::string converted;
  quilbex::output::AppendMessageLine(converted, line);
  return converted;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

void CheckConvertedLine(const std::string& line, const std::string& converted) {
  if (converted.find(kSequenceStart) != std::string::npos) std::abort();
  // Text without a sequence start passes unchanged, a lone ESC or LF included.
  if (line.find(kSequenceStart) == std::string::npos && converted != line) std::abort();
  // Characters are removed, never added or reordered; a clear screen puts "@7" first.
  bool kept = IsSubsequence(converted, line);
  bool marked = converted.compare(0, kClearScreenMark.size(), kClearScreenMark) == 0 &&
                IsSubsequence(std::string_view(converted).substr(kClearScreenMark.size()), line);
  if (!kept && !marked) std::abort();
  if (converted.size() > line.size()) std::abort();
  // A converted line converts to itself.
  if (ConvertMessageLine(converted) != converted) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view ans(reinterpret_cast<const char*>(data), size);
  std::string message = quilbex::output::ConvertToMessageText(ans);

  // Line by line: the lines the DOS text rule reads from the bulletin, each converted and
  // ended by CR LF, and nothing else.
  std::string expected;
  quilbex::base::TextReader reader(ans);
  while (!reader.AtEnd()) {
    std::string line = reader.ReadLine();
    std::string converted = ConvertMessageLine(line);
    CheckConvertedLine(line, converted);
    expected += converted;
    expected += "\r\n";
  }
  if (message != expected) std::abort();
  if (message.find(kSequenceStart) != std::string::npos) std::abort();
  return 0;
}
