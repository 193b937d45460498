// The .MSG form of a bulletin.
#include "output/message_converter.h"

#include "base/text_file.h"
#include "files/files.h"

namespace quilbex::output {

namespace {

constexpr std::string_view kSequenceStart = "\x1B[";
constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr std::string_view kClearScreenMark = "@7";

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string ConvertMessageLine(std::string line) {
  // Searched again from the start after every change: a lone ESC left before a removed
  // sequence and a "[" after it make a new sequence. Each pass shortens the line.
  for (std::size_t start = line.find(kSequenceStart); start != std::string::npos;
       start = line.find(kSequenceStart)) {
    std::size_t end = start + 1;
    while (end < line.size() && !IsAsciiLetter(line[end])) ++end;
    if (end == line.size()) {
      // No final letter on this line: the sequence runs to the line's end.
      line.erase(start);
      continue;
    }
    const std::size_t length = end - start + 1;
    if (line.compare(start, length, kClearScreen) == 0) {
      // The clear-screen mark drops whatever stood before it on the line.
      line = std::string(kClearScreenMark) + line.substr(end + 1);
    } else {
      line.erase(start, length);
    }
  }
  return line;
}

std::string ConvertToMessageText(std::string_view ans_bytes) {
  std::string text;
  console::TextReader reader(ans_bytes);
  // The end test comes first: an empty bulletin file gives an empty .MSG file.
  while (!reader.AtEnd()) {
    text += ConvertMessageLine(reader.ReadLine());
    text += "\r\n";
  }
  return text;
}

console::Outcome ConvertToMessageFile(const std::string& input_path,
                                      const std::string& output_path) {
  std::string ans_bytes;
  if (console::FileResult read = console::ReadFileBytes(input_path, ans_bytes); !read) {
    return console::Outcome::Failure("cannot read " + input_path + ": " + read.reason);
  }
  if (console::FileResult written =
          console::WriteFileAtomically(output_path, ConvertToMessageText(ans_bytes));
      !written) {
    return console::Outcome::Failure("cannot write " + output_path + ": " + written.reason);
  }
  return console::Outcome::Success();
}

}  // namespace quilbex::output
