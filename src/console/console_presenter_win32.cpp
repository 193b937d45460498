// The screen model drawn into the Windows console.
#include <algorithm>
#include <vector>

#include "base/cp437.h"
#include "console/console_win32.h"

namespace quilbex::console {

namespace {

bool SameWindow(const SMALL_RECT& a, const SMALL_RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

}  // namespace

void ConsolePresenter::Present(const Screen& screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
  // The screen stands in the visible window's top-left corner; a window that moved or
  // changed size shows something else there now.
  const SMALL_RECT window = info.srWindow;
  bool everything = redraw_all_ || !presented_ || !SameWindow(window, window_);
  redraw_all_ = false;
  window_ = window;
  const int columns = std::min(kColumns, window.Right - window.Left + 1);
  const int rows = std::min(kRows, window.Bottom - window.Top + 1);

  if (everything) {
    // The part of a larger window that the screen does not cover is blanked, as a DOS
    // screen would be.
    const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
    for (SHORT y = window.Top; y <= window.Bottom; ++y) {
      DWORD done = 0;
      ::FillConsoleOutputCharacterW(output_, L' ', width, COORD{window.Left, y}, &done);
      ::FillConsoleOutputAttribute(output_, 0x07, width, COORD{window.Left, y}, &done);
    }
  }

  std::vector<CHAR_INFO> cells;
  for (const ChangedRun& run : TakeChangedRuns(shown_, screen, columns, rows, everything)) {
    cells.clear();
    for (int column = run.first_column; column <= run.last_column; ++column) {
      Cell cell = screen.At(column, run.row);
      CHAR_INFO shown{};
      shown.Char.UnicodeChar = static_cast<WCHAR>(base::Cp437CodePoint(cell.character));
      shown.Attributes = cell.attribute;
      cells.push_back(shown);
    }
    const SHORT width = static_cast<SHORT>(cells.size());
    const SHORT left = static_cast<SHORT>(window.Left + run.first_column - 1);
    const SHORT top = static_cast<SHORT>(window.Top + run.row - 1);
    SMALL_RECT region{left, top, static_cast<SHORT>(left + width - 1), top};
    ::WriteConsoleOutputW(output_, cells.data(), COORD{width, 1}, COORD{0, 0}, &region);
  }

  // A new screen model starts counting its bells afresh.
  if (screen.BellCount() < bells_sounded_) bells_sounded_ = 0;
  for (; bells_sounded_ < screen.BellCount(); ++bells_sounded_) {
    DWORD written = 0;
    ::WriteConsoleW(output_, L"\a", 1, &written, nullptr);
  }

  const SHORT cursor_x = static_cast<SHORT>(window.Left + std::min(screen.Column(), columns) - 1);
  const SHORT cursor_y = static_cast<SHORT>(window.Top + std::min(screen.Row(), rows) - 1);
  ::SetConsoleCursorPosition(output_, COORD{cursor_x, cursor_y});
  presented_ = true;
}

}  // namespace quilbex::console
