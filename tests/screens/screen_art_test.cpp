// Building a screen image from text art and an attribute map.
#include "screens/screen_art.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace quilbex::screens {
namespace {

constexpr AttributeKey kLegend[] = {{'.', 0x07}, {'W', 0x0F}, {'b', 0x1E}};

// A drawing whose rows can be replaced one at a time. It owns the row strings, so it has to
// outlive the call to BuildScreenImage in Build().
struct ArtRows {
  std::array<std::string, console::kRows> glyphs;
  std::array<std::string, console::kRows> keys;

  // Starts from a drawing without faults, blanks with the key '.', so whatever a test reports
  // comes from the rows it changed.
  ArtRows() {
    glyphs.fill(std::string(80, ' '));
    keys.fill(std::string(80, '.'));
  }
  BuiltImage Build() const {
    ScreenArt art{};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      art.glyph_rows[i] = glyphs[i];
      art.attribute_rows[i] = keys[i];
    }
    art.legend = kLegend;
    return BuildScreenImage(art);
  }
};

TEST(BuildScreenImage, PutsEachGlyphAsItsCodePage437ByteWithItsAttribute) {
  ArtRows rows;
  // The width is counted in glyphs, not bytes: the block takes three bytes in UTF-8, so this
  // string has 82 bytes but fills 80 columns.
  rows.glyphs[0] = "A█" + std::string(78, ' ');
  rows.keys[0] = "Wb" + std::string(78, '.');
  rows.glyphs[24] = std::string(79, ' ') + "■";
  rows.keys[24] = std::string(79, '.') + "W";
  BuiltImage built = rows.Build();
  ASSERT_EQ(built.error, "");
  // A cell is two bytes, character then attribute, at 2 * (80 * (row - 1) + column - 1). Column 2
  // of row 1 therefore starts at 2, and column 80 of row 25 at 2 * 1999 = 3998.
  EXPECT_EQ(built.image[0], 'A');
  EXPECT_EQ(built.image[1], 0x0F);
  EXPECT_EQ(built.image[2], 0xDB);
  EXPECT_EQ(built.image[3], 0x1E);
  EXPECT_EQ(built.image[4], ' ');
  EXPECT_EQ(built.image[5], 0x07);
  EXPECT_EQ(built.image[3998], 0xFE);  // column 80, row 25: the last cell
  EXPECT_EQ(built.image[3999], 0x0F);
}

TEST(BuildScreenImage, NamesTheRowAndColumnOfAFaultyDrawing) {
  struct Case {
    const char* name;
    int row;
    std::string glyphs;
    std::string keys;
    int fault_column;
  };
  // Columns count from 1: after nine good keys the bad one is at 10, and a glyph row of 79 is at
  // fault at 80, the first column missing. The row that is too long and the attribute row that is
  // too short report column 0.
  const Case cases[] = {
      {"glyph row too short", 3, std::string(79, ' '), std::string(80, '.'), 80},
      {"glyph row too long", 4, std::string(81, ' '), std::string(80, '.'), 0},
      {"attribute row too short", 5, std::string(80, ' '), std::string(79, '.'), 0},
      {"key not in the legend", 6, std::string(80, ' '), std::string(9, '.') + "x" + std::string(70, '.'), 10},
      {"glyph with no code page 437 byte", 7, "€" + std::string(79, ' '), std::string(80, '.'), 1},
      {"control character", 8, "\t" + std::string(79, ' '), std::string(80, '.'), 1},
      {"broken UTF-8", 9, "\xE2\x96" + std::string(78, ' '), std::string(80, '.'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtRows rows;
    rows.glyphs[static_cast<std::size_t>(c.row - 1)] = c.glyphs;
    rows.keys[static_cast<std::size_t>(c.row - 1)] = c.keys;
    BuiltImage built = rows.Build();
    EXPECT_NE(built.error, "");
    EXPECT_EQ(built.row, c.row);
    EXPECT_EQ(built.column, c.fault_column);
  }
}

// The counter is an int because a std::uint8_t could not pass 0xFF, and the loop would not end.
TEST(ArtGlyphs, EveryShownGlyphNamesItsOwnByte) {
  // The art is spelled with the glyphs the terminal shows, so each must lead back to its byte.
  for (int character = 0x20; character <= 0xFF; ++character) {
    SCOPED_TRACE(character);
    std::uint8_t byte = 0;
    ASSERT_TRUE(FindArtGlyph(base::Cp437ToUtf8(static_cast<std::uint8_t>(character)), byte));
    EXPECT_EQ(byte, character);
  }
  std::uint8_t byte = 0;
  EXPECT_FALSE(FindArtGlyph("\x07", byte)) << "a control character is no glyph";
}

}  // namespace
}  // namespace quilbex::screens
