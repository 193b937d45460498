// Showing the full-screen pictures on the console.
#include "screens/screen_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "screens/screen_view.h"
#include "support/console_fixture.h"

namespace quilbex::screens {
namespace {

using console::Cell;

// Shows the splash and the header gallery through ShowScreenImage and compares the screen with the
// image cell by cell. The fixture supplies the console that a test writes to and the screen on
// which the result is read. The tests cover what must survive a showing, namely cursor and
// attribute, and what must not, namely earlier output or another picture. The last test works
// without the fixture and turns the images into terminal text.
void ExpectScreenShows(const console::Screen& screen, const console::ScreenImage& image) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      // Cells lie row after row, two bytes each: column 1 of row 2 is at 2 * (80 * 1 + 0) = 160.
      std::size_t cell = 2 * static_cast<std::size_t>(console::kColumns * (row - 1) + column - 1);
      // The assertion leaves only this helper at the first wrong cell. The calling test goes on.
      ASSERT_EQ(screen.At(column, row), (Cell{image[cell], image[cell + 1]}))
          << "row " << row << " column " << column;
    }
  }
}

class ShowScreenImageTest : public ::testing::Test, protected quilbex::testing::ConsoleFixture {};

TEST_F(ShowScreenImageTest, KeepsCursorAndAttributeAndOverwritesRow25WithoutScrolling) {
  console.SetAttribute(0x4E);
  for (int row = 1; row <= console::kRows; ++row) {
    console.MoveTo(1, row);
    // Row 25 gets 79 characters, so the fill itself does not write the last cell, where going on
    // could scroll the screen.
    console.Write(std::string(row == console::kRows ? 79 : 80, '#'));
  }
  // The cursor waits in the last cell, where ordinary output could wrap and scroll. The attribute
  // set next differs from the fill's 0x4E, so the test can tell which one was kept.
  console.MoveTo(80, 25);
  console.SetAttribute(0x1E);

  ShowScreenImage(console, SplashScreen());

  EXPECT_EQ(screen.Column(), 80);
  EXPECT_EQ(screen.Row(), 25);
  EXPECT_EQ(console.Attribute(), 0x1E);
  ExpectScreenShows(screen, SplashScreen());  // row 1 still the logo's top: nothing scrolled
}

TEST_F(ShowScreenImageTest, OutputGoesOnOverThePictureAtTheCursor) {
  console.MoveTo(10, 21);
  console.SetAttribute(0x09);
  ShowScreenImage(console, HeaderGalleryScreen());
  console.Write("5");
  EXPECT_EQ(screen.At(10, 21), (Cell{'5', 0x09}));
  // The cell after the "5" still has the gallery's own 0x03, so the console's 0x09 reached only
  // the character written.
  EXPECT_EQ(screen.At(11, 21), (Cell{' ', 0x03}));
}

TEST_F(ShowScreenImageTest, GalleryAfterSplashLeavesNothingOfTheSplash) {
  ShowScreenImage(console, SplashScreen());
  ShowScreenImage(console, HeaderGalleryScreen());
  ExpectScreenShows(screen, HeaderGalleryScreen());
  // Showing the same picture again must change nothing.
  ShowScreenImage(console, HeaderGalleryScreen());
  ExpectScreenShows(screen, HeaderGalleryScreen());
}

// A look at a picture as a person sees it: QUILBEX_SHOW_SCREEN=splash (or gallery) prints
// it in colour; run the test alone in an 80x25 terminal.
TEST(ScreenImages, PrintedInColourWhenAskedFor) {
  struct Picture {
    const char* name;
    const console::ScreenImage& image;
  };
  const Picture pictures[] = {{"splash", SplashScreen()}, {"gallery", HeaderGalleryScreen()}};
  const char* wanted = std::getenv("QUILBEX_SHOW_SCREEN");
  // Both pictures are rendered whether or not one was asked for, so the line count is checked on
  // each run. There are 24 line breaks for 25 rows: a break after the last row would scroll an
  // 80x25 terminal.
  for (const Picture& picture : pictures) {
    std::string shown = RenderScreenImage(picture.image);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), console::kRows - 1);
    // getenv gives null when the variable is not set, so that is tested before a string is made
    // from it.
    if (wanted != nullptr && std::string(wanted) == picture.name) std::cout << shown << std::flush;
  }
}

}  // namespace
}  // namespace quilbex::screens
