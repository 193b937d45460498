// Cell-by-cell expectations on the in-memory screen for the configuration mode tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/screen.h"
#include "support/console_fixture.h"

namespace quilbex::menus::testing {

// What the program reads when the terminal sends `bytes` for one key: "\x1b[6;5~" is
// Ctrl-PgDn, 0 and 118.
inline std::string TerminalKey(std::string_view bytes) {
  console::KeyDecoder decoder;
  return decoder.Feed(bytes) + decoder.Timeout();
}

// Every cell of `text` from `column` of `row` holds its character in `attribute`.
inline void ExpectCells(const console::Screen& screen, int row, int column, std::string_view text,
                        std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    console::Cell cell = screen.At(c, row);
    EXPECT_EQ(cell.character, static_cast<std::uint8_t>(text[i])) << "row " << row << " column " << c;
    EXPECT_EQ(cell.attribute, attribute) << "row " << row << " column " << c;
  }
}

// Columns first..last of `row` are blanks (of any attribute).
inline void ExpectBlank(const console::Screen& screen, int row, int first = 1,
                        int last = console::kColumns) {
  for (int c = first; c <= last; ++c) {
    EXPECT_EQ(screen.At(c, row).character, ' ') << "row " << row << " column " << c;
  }
}

// `text` in `attribute` from column 1, and nothing else on the row.
inline void ExpectRow(const console::Screen& screen, int row, std::string_view text,
                      std::uint8_t attribute) {
  ExpectCells(screen, row, 1, text, attribute);
  ExpectBlank(screen, row, static_cast<int>(text.size()) + 1);
}

}  // namespace quilbex::menus::testing
