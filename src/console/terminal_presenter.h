// Mirrors the screen model onto a terminal as the text that draws it: cursor moves, SGR
// colours and UTF-8 glyphs, sending only what changed since the last present.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"

namespace quilbex::console {

// Colours back to the terminal's own and the cursor visible: the last words to the terminal.
constexpr std::string_view kTerminalResetSequence = "\x1b[0m\x1b[?25h";

// The SGR sequence that shows a TextAttribute: DOS colours in ANSI order, bit 3 as bold,
// bit 7 as blink, background from bits 4 to 6. Always starts from a reset.
std::string AttributeSequence(std::uint8_t attribute);

// The absolute cursor move to column, row (1-based).
std::string CursorMoveSequence(int column, int row);

class TerminalPresenter : public Presenter {
 public:
  using Sink = std::function<void(std::string_view)>;

  // `sink` gets everything meant for the terminal, one piece per present.
  explicit TerminalPresenter(Sink sink, TerminalSize size = {});

  // The first present clears the terminal and draws every cell; later ones send only the
  // cells that changed. Bells written since the last present sound, and the terminal's
  // cursor ends where the model's cursor is. A terminal smaller than 80x25 gets the part
  // that fits.
  void Present(const Screen& screen) override;

  // The terminal's current size; a new size redraws everything at the next present.
  void Resize(TerminalSize size);

  // What the terminal shows is unknown (it was resized, perhaps and back again): the next
  // present clears it and draws every cell that fits.
  void Invalidate() { redraw_all_ = true; }

  bool HasPresented() const { return presented_; }

 private:
  void MoveCursor(int column, int row, std::string& out);

  Sink sink_;
  TerminalSize size_;
  bool presented_ = false;
  bool redraw_all_ = true;
  // What the terminal shows now, as far as this presenter drew it.
  std::array<Cell, kColumns * kRows> shown_{};
  int bells_sounded_ = 0;
  bool attribute_known_ = false;
  std::uint8_t attribute_ = 0;
  bool cursor_known_ = false;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
};

}  // namespace quilbex::console
