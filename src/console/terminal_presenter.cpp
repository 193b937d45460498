// Drawing the screen model on a terminal.
#include "console/terminal_presenter.h"

#include <algorithm>
#include <utility>

#include "base/cp437.h"

namespace quilbex::console {

namespace {

// DOS colour n is ANSI colour kAnsiOrder[n]: the two orders swap blue and red, cyan
// and brown (yellow).
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Default colours first, so the cleared terminal is blank in its own colours.
constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[2J";

}  // namespace

std::string AttributeSequence(std::uint8_t attribute) {
  std::string sequence = "\x1b[0";
  const bool bright = (attribute & 0x08) != 0;
  if (bright) sequence += ";1";
  if ((attribute & 0x80) != 0) sequence += ";5";
  // High intensity is bold and a bright colour (90 to 97): terminals that show bold in the
  // normal colour would otherwise draw dark grey as black on black.
  sequence += (bright ? ";9" : ";3") + std::to_string(kAnsiOrder[attribute & 0x07]);
  sequence += ";4" + std::to_string(kAnsiOrder[(attribute >> 4) & 0x07]);
  sequence += "m";
  return sequence;
}

std::string CursorMoveSequence(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

TerminalPresenter::TerminalPresenter(Sink sink, TerminalSize size)
    : sink_(std::move(sink)), size_(size) {}

void TerminalPresenter::Resize(TerminalSize size) {
  if (size.columns == size_.columns && size.rows == size_.rows) return;
  size_ = size;
  redraw_all_ = true;  // what the terminal shows after a resize is unknown
}

void TerminalPresenter::MoveCursor(int column, int row, std::string& out) {
  if (cursor_known_ && cursor_column_ == column && cursor_row_ == row) return;
  out += CursorMoveSequence(column, row);
  cursor_known_ = true;
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalPresenter::Present(const Screen& screen) {
  const int columns = std::clamp(size_.columns, 1, kColumns);
  const int rows = std::clamp(size_.rows, 1, kRows);
  std::string out;
  bool redraw_all = redraw_all_;
  redraw_all_ = false;
  if (redraw_all) {
    out += kResetAndClear;
    attribute_known_ = false;
    cursor_known_ = false;
  }

  bool cursor_hidden = false;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      Cell cell = screen.At(column, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
      if (!redraw_all && shown == cell) continue;
      if (!cursor_hidden) {
        out += kHideCursor;  // no cursor flickering across the screen while it is drawn
        cursor_hidden = true;
      }
      MoveCursor(column, row, out);
      if (!attribute_known_ || attribute_ != cell.attribute) {
        out += AttributeSequence(cell.attribute);
        attribute_known_ = true;
        attribute_ = cell.attribute;
      }
      out += base::Cp437ToUtf8(cell.character);
      shown = cell;
      // After the terminal's last column the cursor waits to wrap: its place is unsure.
      if (column == size_.columns) {
        cursor_known_ = false;
      } else {
        ++cursor_column_;
      }
    }
  }

  // A new screen model starts counting its bells afresh.
  if (screen.BellCount() < bells_sounded_) bells_sounded_ = 0;
  out.append(static_cast<std::size_t>(screen.BellCount() - bells_sounded_), '\a');
  bells_sounded_ = screen.BellCount();

  MoveCursor(std::min(screen.Column(), columns), std::min(screen.Row(), rows), out);
  if (cursor_hidden) out += kShowCursor;
  presented_ = true;
  if (!out.empty()) sink_(out);
}

}  // namespace quilbex::console
