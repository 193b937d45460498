// What the terminal presenter sends: checked against a small terminal that obeys it.
#include "console/terminal_presenter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/screen.h"

namespace quilbex::console {
namespace {

// A terminal that understands what the presenter may send: cursor moves, SGR, clear,
// cursor show/hide, bells and UTF-8 glyphs, with the deferred wrap of real terminals.
// Anything else, or a glyph written where it would wrap, is a failure.
class FakeTerminal {
 public:
  // The cells start as '?' with attribute 0xFF, a pair that BusyScreen() never has, so a cell the
  // presenter forgot to draw can't pass for a drawn one.
  FakeTerminal(int columns, int rows)
      : columns_(columns), rows_(rows),
        cells_(static_cast<std::size_t>(columns * rows), Cell{'?', 0xFF}) {}

  // Sequences and glyphs have to be complete within one call. The ASSERT macros return from the
  // function they are in, which is why the checking functions are void; a failure in
  // ApplySequence() or PutGlyph() does not stop this loop.
  void Apply(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        // For ESC [5;10H at i = 0, end stops at 6 on the H; the parameters are the four bytes
        // "5;10" and i moves on to 7.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        ApplySequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (byte == '\a') {
        ++bells;
        ++i;
      } else {
        // The first byte of a glyph gives its length in UTF-8: the full block starts with 0xE2 and
        // takes 3 bytes.
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        ASSERT_LE(i + length, bytes.size());
        PutGlyph(Decode(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  // Columns and rows count from 1, as in Screen and in the cursor sequence; the caller must stay
  // within the terminal, as nothing is checked here.
  Cell At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
  }
  int column() const { return column_; }
  int row() const { return row_; }
  int bells = 0;
  bool cursor_visible = true;

 private:
  static char32_t Decode(std::string_view utf8) {
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
    // signed.
    auto b = [&utf8](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[k])); };
    switch (utf8.size()) {
      case 1: return b(0);
      case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
      case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
  }

  // Starts with one 0, so that empty parameters read as a single 0, which for SGR is the reset.
  // "5;10" gives 5 and 10. Digits are not checked, so a form with '?' has to be dealt with before
  // it gets here.
  static std::vector<int> Numbers(std::string_view parameters) {
    std::vector<int> numbers{0};
    for (char c : parameters) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    return numbers;
  }

  void ApplySequence(std::string_view parameters, char final_byte) {
    // ANSI counts red as 1 and blue as 4, DOS the other way round. The table swaps those two bits,
    // so ANSI 6, cyan, becomes DOS 3; green and magenta keep their numbers.
    static constexpr int kDosOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (parameters == "?25" && (final_byte == 'l' || final_byte == 'h')) {
      cursor_visible = final_byte == 'h';
      return;
    }
    std::vector<int> numbers = Numbers(parameters);
    switch (final_byte) {
      case 'H':
        ASSERT_EQ(numbers.size(), 2u);
        // Many real terminals would pull a position outside the screen back to the edge; here it
        // fails, so the presenter has to clamp it first.
        ASSERT_GE(numbers[0], 1);
        ASSERT_LE(numbers[0], rows_);
        ASSERT_GE(numbers[1], 1);
        ASSERT_LE(numbers[1], columns_);
        row_ = numbers[0];
        column_ = numbers[1];
        // Moving the cursor cancels a wrap that is due, so drawing can go on after a glyph in the
        // last column.
        wrap_pending_ = false;
        return;
      case 'J':
        ASSERT_EQ(parameters, "2");
        // The 0xFF matches no ordinary blank, so even the spaces of a screen must be drawn after a
        // clear. Cursor and attribute stay as they were.
        for (Cell& cell : cells_) cell = Cell{' ', 0xFF};  // the terminal's own colours
        return;
      case 'm':
        // The numbers act in order, the leading 0 clearing what came before. For 0;1;91;44 the
        // attribute goes 0x07, 0x0F, 0x0C and ends as 0x1C.
        for (int n : numbers) {
          if (n == 0) attribute_ = 0x07;
          else if (n == 1) attribute_ |= 0x08;
          else if (n == 5) attribute_ |= 0x80;
          else if (n >= 30 && n <= 37) attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF8) | kDosOrder[n - 30]);
          else if (n >= 90 && n <= 97) attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF8) | 0x08 | kDosOrder[n - 90]);
          else if (n >= 40 && n <= 47) attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | (kDosOrder[n - 40] << 4));
          else ADD_FAILURE() << "SGR " << n;
        }
        return;
      default:
        ADD_FAILURE() << "sequence " << std::string(parameters) << final_byte;
    }
  }

  void PutGlyph(char32_t code_point) {
    ASSERT_FALSE(wrap_pending_) << "a glyph after the last column would wrap";
    std::optional<std::uint8_t> character = base::CodePointToCp437(code_point);
    ASSERT_TRUE(character.has_value());
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] = Cell{*character, attribute_};
    if (column_ == columns_) {
      // The cursor stays on the last column until something moves it. This lets the bottom right
      // cell be drawn without scrolling, and column() still gives that column.
      wrap_pending_ = true;
    } else {
      ++column_;
    }
  }

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  int column_ = 1;
  int row_ = 1;
  bool wrap_pending_ = false;
  std::uint8_t attribute_ = 0x07;
};

struct PresenterRig {
  // The callback holds this, so a rig must not be copied or moved. sent is declared first and so
  // exists before the presenter that writes to it.
  explicit PresenterRig(TerminalSize size = {})
      : terminal(size.columns, size.rows),
        presenter([this](std::string_view bytes) { sent.push_back(std::string(bytes)); }, size) {}

  // Presents and feeds what was sent to the terminal; returns it.
  std::string Present(const Screen& screen) {
    // sent keeps growing over the life of the rig, so only what came after this point is new. The
    // pieces are joined before Apply(), which lets the presenter split a sequence between two
    // calls.
    std::size_t before = sent.size();
    presenter.Present(screen);
    std::string out;
    for (std::size_t i = before; i < sent.size(); ++i) out += sent[i];
    terminal.Apply(out);
    return out;
  }

  std::vector<std::string> sent;
  FakeTerminal terminal;
  TerminalPresenter presenter;
};

void ExpectTerminalShows(const FakeTerminal& terminal, const Screen& screen, int columns = kColumns,
                         int rows = kRows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      Cell expected = screen.At(column, row);
      // Only the character is replaced; the attribute must still match, since a blank shows its
      // background.
      if (expected.character == 0) expected.character = ' ';  // 0x00 shows as a blank
      ASSERT_EQ(terminal.At(column, row), expected) << "column " << column << " row " << row;
    }
  }
}

// A screen with every character and attribute somewhere on it, the last cell included.
Screen BusyScreen() {
  Screen screen;
  for (int i = 0; i < kColumns * kRows; ++i) {
    // Put() is used because Write() acts on bytes such as the bell. 7 is odd, so i * 7 runs
    // through all 256 attributes in 256 cells, and the 2000 cells hold each pair at least seven
    // times.
    screen.Put(i % kColumns + 1, i / kColumns + 1,
               Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 7) % 256)});
  }
  screen.MoveTo(12, 17);
  return screen;
}

TEST(TerminalPresenter, FirstPresentDrawsEveryCell) {
  PresenterRig rig;
  Screen screen = BusyScreen();
  std::string out = rig.Present(screen);
  // rfind() with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "starts from a cleared terminal";
  ExpectTerminalShows(rig.terminal, screen);
  EXPECT_EQ(rig.terminal.column(), 12);
  EXPECT_EQ(rig.terminal.row(), 17);
  EXPECT_TRUE(rig.terminal.cursor_visible);
}

TEST(TerminalPresenter, SecondPresentSendsOnlyTheChangedCell) {
  PresenterRig rig;
  Screen screen;
  rig.Present(screen);
  screen.MoveTo(10, 5);
  screen.SetAttribute(0x1C);  // light red on blue
  screen.Write("X");
  // The order is hide, move (row before column), colours, glyph, show. No move follows the glyph,
  // because writing it already leaves the cursor at column 11.
  EXPECT_EQ(rig.Present(screen), "\x1b[?25l\x1b[5;10H\x1b[0;1;91;44mX\x1b[?25h");
  ExpectTerminalShows(rig.terminal, screen);
  EXPECT_EQ(rig.terminal.column(), 11);
  EXPECT_EQ(rig.terminal.row(), 5);
}

TEST(TerminalPresenter, NothingChangedSendsNothingAndACursorMoveOnlyTheMove) {
  PresenterRig rig;
  Screen screen = BusyScreen();
  rig.Present(screen);
  EXPECT_EQ(rig.Present(screen), "");
  screen.MoveTo(80, 25);
  EXPECT_EQ(rig.Present(screen), "\x1b[25;80H");
}

TEST(TerminalPresenter, ManyChangesKeepTheTerminalEqualToTheScreen) {
  PresenterRig rig;
  Screen screen = BusyScreen();
  rig.Present(screen);
  screen.SetAttribute(0x4E);
  // From column 78 three letters fit on row 3 and the rest go on to row 4.
  screen.MoveTo(78, 3);
  screen.Write("wraps onto the next row");
  // The six letters of "scroll" fill columns 75 to 80 of the bottom row exactly, so the bottom
  // right cell is written too.
  screen.MoveTo(75, 25);
  screen.Write("scroll\n");
  screen.SetAttribute(0x9F);
  screen.MoveTo(1, 1);
  screen.Write("\xDB\xDC\xDF\xFE");
  rig.Present(screen);
  ExpectTerminalShows(rig.terminal, screen);
  EXPECT_EQ(rig.terminal.column(), screen.Column());
  EXPECT_EQ(rig.terminal.row(), screen.Row());
}

struct AttributeCase {
  std::uint8_t attribute;
  const char* sequence;
};

TEST(TerminalPresenter, DosColoursInAnsiOrderWithBoldAndBlink) {
  // Bit 7 gives 5 for blink; bit 3 gives both 1 and the 90 range. 0x8B has both bits and DOS
  // colour 3, which is ANSI 6, hence 1;5;96, with background 0 as 40.
  const AttributeCase cases[] = {
      {0x07, "\x1b[0;37;40m"},      // light grey on black
      {0x01, "\x1b[0;34;40m"},      // DOS blue is ANSI 4
      {0x04, "\x1b[0;31;40m"},      // DOS red is ANSI 1
      {0x03, "\x1b[0;36;40m"},      // DOS cyan is ANSI 6
      {0x06, "\x1b[0;33;40m"},      // DOS brown is ANSI 3
      {0x02, "\x1b[0;32;40m"},      // green and magenta stay
      {0x05, "\x1b[0;35;40m"},
      {0x09, "\x1b[0;1;94;40m"},    // light blue: bold and bright
      {0x0E, "\x1b[0;1;93;40m"},    // yellow
      {0x08, "\x1b[0;1;90;40m"},    // dark grey, visible where bold is not bright
      {0x14, "\x1b[0;31;44m"},      // red on blue
      {0x41, "\x1b[0;34;41m"},      // blue on red
      {0x8B, "\x1b[0;1;5;96;40m"},  // blinking light cyan
      {0xF0, "\x1b[0;5;30;47m"},    // blinking black on light grey
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(AttributeSequence(c.attribute), c.sequence);
  }
}

TEST(TerminalPresenter, Cp437GlyphsGoOutAsUtf8) {
  PresenterRig rig;
  Screen screen;
  rig.Present(screen);
  screen.Write("\x01\xDB\xAF");  // at the cursor, in the colours the terminal already has
  EXPECT_EQ(rig.Present(screen), "\x1b[?25l☺█»\x1b[?25h");
}

TEST(TerminalPresenter, BellsSoundOnce) {
  PresenterRig rig;
  Screen screen;
  screen.Write("\a");
  rig.Present(screen);
  EXPECT_EQ(rig.terminal.bells, 1);
  screen.Write("\a\a");
  // Present() uses up the bells of the screen, so the same screen gives none the next time, and
  // bells alone cause no cursor sequences.
  EXPECT_EQ(rig.Present(screen), "\a\a");
  EXPECT_EQ(rig.Present(screen), "");
  EXPECT_EQ(rig.terminal.bells, 3);
}

TEST(TerminalPresenter, SmallTerminalGetsWhatFits) {
  PresenterRig rig(TerminalSize{40, 10});
  Screen screen = BusyScreen();  // cursor at 12,17: below the terminal
  rig.Present(screen);
  ExpectTerminalShows(rig.terminal, screen, 40, 10);
  EXPECT_EQ(rig.terminal.column(), 12);
  // Row 17 is brought up to the last row, 10, while column 12 fits and stays.
  EXPECT_EQ(rig.terminal.row(), 10);
  screen.Put(50, 5, Cell{'x', 0x07});  // outside: nothing to send
  EXPECT_EQ(rig.Present(screen), "");
}

TEST(TerminalPresenter, ResizeRedrawsEverything) {
  PresenterRig rig;
  Screen screen = BusyScreen();
  rig.Present(screen);
  // The fake terminal stays at 80 by 25, so a cursor move into the added columns or rows would
  // fail in ApplySequence().
  rig.presenter.Resize(TerminalSize{100, 30});
  std::string out = rig.Present(screen);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  ExpectTerminalShows(rig.terminal, screen);
}

// Shrunk below 80x25 and grown back: the part that fits, then everything again.
TEST(TerminalPresenter, InvalidatedTerminalIsDrawnAfreshAtEachSize) {
  PresenterRig rig;
  Screen screen = BusyScreen();
  rig.Present(screen);
  EXPECT_EQ(rig.Present(screen), "");

  rig.presenter.Invalidate();  // same size: a terminal garbled by a resize and back
  std::string out = rig.Present(screen);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  ExpectTerminalShows(rig.terminal, screen);

  PresenterRig small(TerminalSize{60, 20});
  small.Present(screen);
  ExpectTerminalShows(small.terminal, screen, 60, 20);
  small.presenter.Resize(TerminalSize{80, 25});
  // The new terminal is full of '?' again, so this passes only if Resize() made the presenter
  // forget what it had drawn at 60 by 20.
  small.terminal = FakeTerminal(80, 25);  // what the grown terminal shows is unknown
  small.Present(screen);
  ExpectTerminalShows(small.terminal, screen);
}

}  // namespace
}  // namespace quilbex::console
