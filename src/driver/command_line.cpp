// The command line.
#include "driver/command_line.h"

#include "base/ascii.h"

namespace quilbex::driver {

namespace {
// The cast keeps bytes of 128 and up out of the breaks where char is signed and they would be
// negative.
bool IsWordBreak(char c) { return static_cast<unsigned char>(c) <= 32; }
constexpr std::size_t kMaxArgumentLength = 255;

// Word `index` (0 the first) of the arguments joined by spaces.
std::string Word(const std::vector<std::string>& arguments, int index) {
  std::string command_line;
  for (const std::string& argument : arguments) {
    if (!command_line.empty()) command_line.push_back(' ');
    command_line += argument;
  }
  std::size_t start = 0;
  std::size_t end = 0;
  // Each pass resumes at the end of the word before. Past the last word both indexes rest at the
  // length, so substr gives an empty string.
  for (int word = 0; word <= index; ++word) {
    start = end;
    while (start < command_line.size() && IsWordBreak(command_line[start])) ++start;
    end = start;
    while (end < command_line.size() && !IsWordBreak(command_line[end])) ++end;
  }
  // The cut shortens only what is returned: the next word still starts after the whole of this
  // one.
  return command_line.substr(start, std::min(end - start, kMaxArgumentLength));
}

}  // namespace

std::string FirstArgument(const std::vector<std::string>& arguments) {
  return Word(arguments, 0);
}

std::string SecondArgument(const std::vector<std::string>& arguments) {
  return Word(arguments, 1);
}

Mode DispatchCommandLine(std::string_view first_argument) {
  // Compared whole first: the second character of these is '-', which the rules below would
  // reject.
  if (first_argument == "--help") return Mode::kHelp;
  if (first_argument == "--version") return Mode::kVersion;
  if (first_argument == "--check") return Mode::kCheck;
  if (first_argument == "--show") return Mode::kShow;
  char letter = 0;
  // The first character is not looked at: "/c", "-C" and "ACE" all give C.
  if (first_argument.size() >= 2) {
    letter = first_argument[1];
    letter = base::UpperAscii(letter);
  }
  if (letter == 'C') return Mode::kConfiguration;
  if (letter == '?' || letter == 'H') return Mode::kHelp;
  if (first_argument.find_first_of("/-") != std::string_view::npos) return Mode::kRejectOption;
  return Mode::kGeneration;
}

}  // namespace quilbex::driver
