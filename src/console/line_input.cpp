// Typed input on the text console: one edited line, and a number taken from typed lines.
#include "console/line_input.h"

namespace quilbex::console {

namespace {

using control::kBackspace;
using control::kEscape;
using control::kNoCharacter;
constexpr std::uint8_t kEnter = control::kCarriageReturn;

bool IsBlank(char c) { return static_cast<std::uint8_t>(c) <= 32; }

// Takes back the last echoed character: the cursor goes one cell back (to column 80 of the
// row above when the line had wrapped) and that cell is blanked.
void EraseLastEcho(Console& console) {
  Screen& screen = console.screen();
  int column = screen.Column();
  int row = screen.Row();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    column = kColumns;
    --row;
  } else {
    return;
  }
  screen.Put(column, row, Cell{' ', screen.Attribute()});
  screen.MoveTo(column, row);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first token of a typed line, or nothing when the line holds only blanks.
std::optional<std::string_view> FirstToken(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size()) return std::nullopt;
  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(start, end - start);
}

// Whether control keys other than Backspace, Enter and Escape are kept in the line.
enum class ControlKeys { kIgnored, kKept };

std::string ReadLine(Console& console, ControlKeys control_keys) {
  std::string line;
  for (;;) {
    std::uint8_t key = console.ReadKey();
    switch (key) {
      case kNoCharacter:
        console.ReadKey();  // the scan code of a function or cursor key: not typing
        break;
      case kEnter:
        console.Write("\r\n");
        return line;
      case kBackspace:
        if (!line.empty()) {
          line.pop_back();
          EraseLastEcho(console);
        }
        break;
      case kEscape:
        while (!line.empty()) {
          line.pop_back();
          EraseLastEcho(console);
        }
        break;
      default:
        if (line.size() >= kMaxTypedLineLength) break;
        if (key < 32) {
          // Echoed as they are, they would move the cursor or beep.
          if (control_keys == ControlKeys::kIgnored) break;
          line.push_back(static_cast<char>(key));
          console.screen().WriteChar(' ');  // the gap where the token ends
          break;
        }
        line.push_back(static_cast<char>(key));
        console.screen().WriteChar(key);
        break;
    }
  }
}

}  // namespace

std::string ReadTypedLine(Console& console) { return ReadLine(console, ControlKeys::kIgnored); }

std::optional<std::int64_t> ParseNumberToken(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  std::int64_t magnitude = 0;
  if (!token.empty() && token[0] == '$') {
    token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    for (char c : token) {
      int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      magnitude = magnitude * 16 + digit;
      if (magnitude > 0xFFFFFFFFLL) return std::nullopt;
    }
  } else {
    if (token.empty()) return std::nullopt;
    for (char c : token) {
      if (c < '0' || c > '9') return std::nullopt;
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude >= (std::int64_t{1} << 31)) return std::nullopt;
    }
  }
  return negative ? -magnitude : magnitude;
}

std::uint8_t LowByte(std::int64_t value) {
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFF);
}

std::int64_t ReadNumber(Console& console, std::string_view prompt,
                        std::uint8_t prompt_attribute, const NumberCheck& check,
                        const AskAgain& ask_again) {
  const std::uint8_t input_attribute = console.Attribute();
  for (;;) {
    // Tab, Ctrl-A and the other control keys end a token like a space.
    std::string line = ReadLine(console, ControlKeys::kKept);
    std::optional<std::string_view> token = FirstToken(line);
    if (token) {
      std::optional<std::int64_t> value = ParseNumberToken(*token);
      if (value && (!check || check(*value))) return *value;
    }
    if (ask_again) {
      ask_again();
      continue;
    }
    if (!token) continue;  // Enter on an empty line: the prompt goes on waiting
    // The Enter of the refused answer put the cursor at the start of the next row.
    console.SetAttribute(prompt_attribute);
    console.Write(prompt);
    console.SetAttribute(input_attribute);
  }
}

}  // namespace quilbex::console
