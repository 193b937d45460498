// The header gallery, cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/screen.h"
#include "screens/screen_images.h"

namespace quilbex::screens {
namespace {

using console::Cell;

// Code page 437 bytes of the gallery's glyphs.
constexpr char kLowerHalf = '\xDC';   // ▄
constexpr char kUpperHalf = '\xDF';   // ▀
constexpr char kDown = '\xDA';        // ┌
constexpr char kDownLeft = '\xBF';    // ┐
constexpr char kUp = '\xC0';          // └
constexpr char kUpLeft = '\xD9';      // ┘
constexpr char kVertical = '\xB3';    // │
constexpr char kHorizontal = '\xC4';  // ─
constexpr char kDouble = '\xCD';      // ═
constexpr char kTeeRight = '\xC3';    // ├
constexpr char kTeeLeft = '\xB4';     // ┤
constexpr char kWavy = '\xF7';        // ≈

// The title has 22 characters, so a segment that holds it spans 22 columns, such as 10 to 31 or 49
// to 70.
const std::string kTitle = "Top 10 Message Posters";

// The parentheses matter: with braces the string would take the count and the glyph as a list of
// characters. The segment table uses that brace form for its single glyphs, as in {kVertical}.
std::string Run(char glyph, int count) { return std::string(static_cast<std::size_t>(count), glyph); }

// A stretch of cells on one row that share an attribute. Rows and columns count from 1 and both
// end columns belong to the stretch, so "10." in columns 42 to 44 is three cells. The last column
// repeats what the text length says, and the test uses it to check the table itself.
struct Segment {
  int row;
  int first_column;
  int last_column;
  std::string text;  // code page 437
  std::uint8_t attribute;
};

// Lists the cells that differ from the background, four rows from one sample to the next: styles 1
// to 5 in the left half, 6 to 10 in the right. A gap between two segments is a claim too, since
// the test expects background there. In style 2, for example, columns 7 and 34 of row 6 are not
// listed and must be plain spaces in 0x03.
std::vector<Segment> GallerySegments() {
  return {
      // the numbers
      {2, 2, 3, "1.", 0x0F}, {6, 2, 3, "2.", 0x0F}, {10, 2, 3, "3.", 0x0F},
      {14, 2, 3, "4.", 0x0F}, {18, 2, 3, "5.", 0x0F}, {2, 42, 43, "6.", 0x0F},
      {6, 42, 43, "7.", 0x0F}, {10, 42, 43, "8.", 0x0F}, {14, 42, 43, "9.", 0x0F},
      {18, 42, 44, "10.", 0x0F},
      // style 1
      {1, 8, 33, Run(kLowerHalf, 26), 0x0F},
      {2, 8, 9, "  ", 0x7F}, {2, 10, 31, kTitle, 0x71}, {2, 32, 33, "  ", 0x71},
      {3, 8, 33, Run(kUpperHalf, 26), 0x08},
      // style 2
      {5, 6, 35, kDown + Run(kHorizontal, 28) + kDownLeft, 0x0F},
      {6, 6, 6, {kVertical}, 0x07}, {6, 8, 9, "  ", 0x17}, {6, 10, 31, kTitle, 0x1F},
      {6, 32, 33, "  ", 0x1F}, {6, 35, 35, {kVertical}, 0x07},
      {7, 6, 35, kUp + Run(kHorizontal, 28) + kUpLeft, 0x08},
      // style 3
      {9, 7, 34, kDown + Run(kDouble, 26) + kDownLeft, 0x0C},
      {10, 7, 7, {kVertical}, 0x0C}, {10, 10, 31, kTitle, 0x0E}, {10, 34, 34, {kVertical}, 0x0C},
      {11, 7, 34, kUp + Run(kDouble, 26) + kUpLeft, 0x0C},
      // style 4
      {13, 7, 33, kDown + Run(kHorizontal, 26), 0x19}, {13, 34, 34, {kDownLeft}, 0x10},
      {14, 7, 7, {kVertical}, 0x19}, {14, 8, 9, "  ", 0x19}, {14, 10, 31, kTitle, 0x1E},
      {14, 32, 33, "  ", 0x1E}, {14, 34, 34, {kVertical}, 0x10},
      {15, 7, 7, {kUp}, 0x19}, {15, 8, 33, Run(kHorizontal, 26), 0x10},
      {15, 34, 34, {kUpLeft}, 0x10},
      // style 5
      {17, 8, 33, Run('-', 26), 0x0F},
      {18, 8, 9, "  ", 0x1F}, {18, 10, 31, kTitle, 0x1F}, {18, 32, 33, "  ", 0x1F},
      {19, 8, 33, Run('-', 26), 0x0F},
      // style 6: nothing on row 1
      {2, 46, 47, "  ", 0x1F}, {2, 48, 69, kTitle, 0x1B}, {2, 70, 71, "  ", 0x1B},
      {2, 72, 72, {kLowerHalf}, 0x03},
      {3, 47, 72, Run(kUpperHalf, 26), 0x03},
      // style 7 repeats its corners along the edges
      {5, 46, 72, Run(kDown, 27), 0x05}, {5, 73, 73, {kDownLeft}, 0x05},
      {6, 46, 46, {kVertical}, 0x05}, {6, 49, 70, kTitle, 0x03}, {6, 73, 73, {kVertical}, 0x05},
      {7, 46, 72, Run(kUp, 27), 0x05}, {7, 73, 73, {kUpLeft}, 0x05},
      // style 8
      {9, 46, 73, kDown + Run(kHorizontal, 26) + kDownLeft, 0x03},
      {10, 46, 46, {kVertical}, 0x03}, {10, 49, 70, kTitle, 0x09}, {10, 73, 73, {kVertical}, 0x03},
      {11, 46, 73, kUp + Run(kHorizontal, 26) + kUpLeft, 0x03},
      // style 9
      {13, 47, 72, Run(kWavy, 26), 0x03},
      {14, 49, 70, kTitle, 0x0B},
      {15, 47, 72, Run(kWavy, 26), 0x03},
      // style 10: the title between "├─" and "─┤"
      {17, 46, 73, kDown + Run(kHorizontal, 26) + kDownLeft, 0x09},
      {18, 46, 47, std::string{kTeeRight, kHorizontal}, 0x09}, {18, 48, 48, " ", 0x19},
      {18, 49, 70, kTitle, 0x1B}, {18, 71, 71, " ", 0x1B},
      {18, 72, 73, std::string{kHorizontal, kTeeLeft}, 0x09},
      {19, 46, 73, kUp + Run(kHorizontal, 26) + kUpLeft, 0x09},
  };
}

// Lays the segments over a blank background to get a complete expected screen, then compares each
// cell. A stray glyph or colour between the samples therefore fails as surely as a wrong one
// inside them.
TEST(HeaderGalleryScreen, EveryCellIsAsDrawn) {
  // Cells no sample fills are spaces in cyan on black.
  Cell expected[console::kRows + 1][console::kColumns + 1];
  // The arrays have one row and one column more than the screen so that they can be indexed from 1
  // like the screen. Index 0 is filled but not compared.
  for (auto& row : expected) {
    for (Cell& cell : row) cell = Cell{' ', 0x03};
  }
  for (const Segment& segment : GallerySegments()) {
    // Catches a slip in the table before it shows up as a puzzling difference in cells: columns 8
    // to 33 need 33 - 8 + 1 = 26 characters. It stops the test, as the expected screen would be
    // wrong from here on.
    ASSERT_EQ(segment.last_column - segment.first_column + 1, static_cast<int>(segment.text.size()))
        << "row " << segment.row << " from column " << segment.first_column;
    for (std::size_t i = 0; i < segment.text.size(); ++i) {
      // Character i lands i columns after the first, so the last letter of a title that starts in
      // column 10 has i = 21 and goes to column 31. The cast to an unsigned byte keeps glyphs
      // above 0x7F from turning negative where char is signed.
      expected[segment.row][segment.first_column + static_cast<int>(i)] =
          Cell{static_cast<std::uint8_t>(segment.text[i]), segment.attribute};
    }
  }

  console::Screen screen;
  screen.PutImage(HeaderGalleryScreen());
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      // At takes the column first, while the expected array is indexed by row first.
      Cell cell = screen.At(column, row);
      const Cell& want = expected[row][column];
      // Character and attribute are compared apart, so a failure tells whether the glyph or its
      // colour is wrong, and the loop goes on to report the other cells.
      EXPECT_EQ(cell.character, want.character) << "row " << row << " column " << column;
      EXPECT_EQ(cell.attribute, want.attribute) << "row " << row << " column " << column;
    }
  }
}

}  // namespace
}  // namespace quilbex::screens
