// The screen a caller's ANSI terminal shows for a bulletin.
#include "output/caller_screen.h"

#include <array>
#include <utility>

#include "output/color_sequence.h"

namespace quilbex::output {

namespace {

constexpr char kEscape = '\x1b';

// DOS colour number by ANSI colour code - 30, the inverse of AnsiColorMap.
constexpr std::array<std::uint8_t, 8> DosColorsByAnsi() {
  std::array<std::uint8_t, 8> dos{};
  for (std::uint8_t colour = 0; colour < 8; ++colour) {
    dos[static_cast<std::size_t>(AnsiColorMap[colour] - 30)] = colour;
  }
  return dos;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What the terminal keeps between sequences.
struct Rendition {
  std::uint8_t foreground = 7;  // DOS colour 0..7
  std::uint8_t background = 0;
  bool bright = false;
  bool blink = false;

  std::uint8_t Attribute() const {
    return static_cast<std::uint8_t>(foreground | (bright ? 0x08 : 0) | (background << 4) |
                                     (blink ? 0x80 : 0));
  }

  void Apply(int parameter) {
    static const std::array<std::uint8_t, 8> dos_colors = DosColorsByAnsi();
    if (parameter == 0) {
      *this = Rendition{};
    } else if (parameter == 1) {
      bright = true;
    } else if (parameter == 5) {
      blink = true;
    } else if (parameter >= 30 && parameter <= 37) {
      foreground = dos_colors[static_cast<std::size_t>(parameter - 30)];
    } else if (parameter >= 40 && parameter <= 47) {
      background = dos_colors[static_cast<std::size_t>(parameter - 40)];
    }
  }
};

class Painter {
 public:
  void Put(std::uint8_t character) {
    ScreenRow& cells = Row();
    const ScreenCell cell = {character, rendition_.Attribute()};
    // Mostly the next cell of the row, which is made as it is written.
    if (cells.size() == static_cast<std::size_t>(column_)) {
      cells.push_back(cell);
    } else {
      if (cells.size() < static_cast<std::size_t>(column_) + 1) cells.resize(column_ + 1);
      cells[static_cast<std::size_t>(column_)] = cell;
    }
    if (++column_ == kScreenColumns) {
      column_ = 0;
      ++row_;
    }
  }
  void CarriageReturn() { column_ = 0; }
  void LineFeed() { ++row_; }
  void Clear() {
    rows_.clear();
    row_ = column_ = 0;
    cleared_ = true;
  }
  Rendition& rendition() { return rendition_; }
  // The rows down to the cursor's: the next piece goes on from there.
  PaintedText Take() {
    if (rows_.size() < row_) rows_.resize(row_);
    return {std::move(rows_), cleared_};
  }

 private:
  // A row has room for the whole width from its first cell on.
  ScreenRow& Row() {
    if (rows_.size() <= row_) rows_.resize(row_ + 1);
    ScreenRow& cells = rows_[row_];
    if (cells.capacity() == 0) cells.reserve(kScreenColumns);
    return cells;
  }

  std::vector<ScreenRow> rows_;
  std::size_t row_ = 0;
  int column_ = 0;
  Rendition rendition_;
  bool cleared_ = false;
};

}  // namespace

PaintedText PaintText(std::string_view ans_bytes) {
  Painter painter;
  std::size_t at = 0;
  while (at < ans_bytes.size()) {
    const char c = ans_bytes[at];
    if (c == kEscape && at + 1 < ans_bytes.size() && ans_bytes[at + 1] == '[') {
      // Parameters are digits and ";"; a letter ends the sequence. Anything else ends
      // it unfinished: it shows nothing, and that byte stands as it is.
      std::size_t end = at + 2;
      while (end < ans_bytes.size() &&
             ((ans_bytes[end] >= '0' && ans_bytes[end] <= '9') || ans_bytes[end] == ';')) {
        ++end;
      }
      if (end < ans_bytes.size() && IsAsciiLetter(ans_bytes[end])) {
        const std::string_view parameters = ans_bytes.substr(at + 2, end - at - 2);
        if (ans_bytes[end] == 'm') {
          int value = 0;
          for (char p : parameters) {
            if (p == ';') {
              painter.rendition().Apply(value);
              value = 0;
            } else if (value < 1000) {
              value = value * 10 + (p - '0');
            }
          }
          painter.rendition().Apply(value);  // ESC "[m" is ESC "[0m"
        } else if (ans_bytes[end] == 'J' && parameters == "2") {
          painter.Clear();
        }
        at = end + 1;
        continue;
      }
      at = end;
      continue;
    }
    if (c == '\r') {
      painter.CarriageReturn();
    } else if (c == '\n') {
      painter.LineFeed();
    } else if (c != '\a') {
      painter.Put(static_cast<std::uint8_t>(c));
    }
    ++at;
  }
  return painter.Take();
}

std::vector<ScreenRow> JoinPainted(const std::vector<const PaintedText*>& pieces) {
  std::vector<ScreenRow> screen;
  for (const PaintedText* piece : pieces) {
    if (piece->clears) screen.clear();
    screen.insert(screen.end(), piece->rows.begin(), piece->rows.end());
  }
  // Empty rows at the bottom show nothing: the line end after the last list.
  while (!screen.empty() && screen.back().empty()) screen.pop_back();
  return screen;
}

}  // namespace quilbex::output
