// How configuration mode draws: the fixed lines.
#include "menus/menu_drawing.h"

#include <gtest/gtest.h>

#include "menus/screen_expect.h"

namespace quilbex::menus {
namespace {

// Writes one line from column 5 of row 3, away from the left edge, to show that it starts at the
// cursor, ends in column 1 of the next row and leaves 113 set.
TEST(WriteLineInAttr, WritesInTheAttributeEndsTheLineAndKeepsTheAttribute) {
  quilbex::testing::ConsoleFixture t;
  t.screen.MoveTo(5, 3);
  WriteLineInAttr(t.console, "Menu", 113);
  testing::ExpectCells(t.screen, 3, 5, "Menu", 113);
  EXPECT_EQ(t.screen.Column(), 1);
  EXPECT_EQ(t.screen.Row(), 4);
  EXPECT_EQ(t.screen.Attribute(), 113);
}

}  // namespace
}  // namespace quilbex::menus
