// Tests of the header box and the ten header styles.
#include "output/header_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/config_record.h"
#include "output/color_sequence.h"

namespace quilbex::output {
namespace {

// Gives the escape sequence for one attribute as a string. It calls the production writer, so
// expectations built with it check which attribute is used and where, not how a sequence is
// spelled.
std::string Colour(std::uint8_t attribute) {
  std::string out;
  WriteColorSequence(out, attribute);
  return out;
}

// sub_bulletin counts from 1 while Title is indexed from 0, so passing 0 would write before the
// array. The other four titles keep their defaults.
config::ConfigRecord ConfigWith(std::uint8_t style_number, int sub_bulletin,
                                const std::string& title) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HeaderStyleNumber = style_number;
  config.Title[sub_bulletin - 1].Assign(title);
  return config;
}

// Draws a box into an empty string, so the result holds nothing but the box and its size can be
// compared directly.
std::string BoxOf(std::uint8_t style_number, const std::string& title, int sub_bulletin = 3) {
  std::string out;
  WriteHeaderBox(out, ConfigWith(style_number, sub_bulletin, title), sub_bulletin);
  return out;
}

// The expected bytes are spelled out here without WriteColorSequence, so a fault shared by the box
// and the Colour helper would still show.
TEST(HeaderBoxTest, StyleTwoTopPostersByteForByte) {
  const std::string esc = "\x1B";
  const std::string white = esc + "[1;37;40m";
  const std::string grey = esc + "[0;37;40m";
  const std::string dark = esc + "[1;30;40m";
  const std::string on_blue = esc + "[1;37;44m";
  // A sequence stands before every run, even when the colour does not change. The horizontal run
  // is 13 glyphs: the 11 characters of the title plus the space on either side of it.
  const std::string expected =
      white + "\xDA" + white + std::string(13, '\xC4') + white + "\xBF" + "\r\n" +
      grey + "\xB3" + grey + " " + on_blue + "Top Posters" + grey + " " + grey + "\xB3" + "\r\n" +
      dark + "\xC0" + dark + std::string(13, '\xC4') + dark + "\xD9" + "\n\r\n";
  // Checks the hand-written expectation itself: 11 sequences of 10 bytes, 45 visible bytes (15 on
  // each line) and 7 bytes of line ends make 162.
  ASSERT_EQ(expected.size(), 162u);
  EXPECT_EQ(BoxOf(2, "Top Posters"), expected);
}

// Each title has its own letter and its own length, A, BB, CCC and so on, so an index that is off
// by one changes both the text found and the size. Title 4 gives 129 + 12 = 141 bytes.
TEST(HeaderBoxTest, TitleOfTheGivenSubBulletinIsUsed) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.HeaderStyleNumber = 2;
  for (int k = 1; k <= 5; ++k) {
    config.Title[k - 1].Assign(std::string(k, static_cast<char>('A' + k - 1)));
  }
  std::string out;
  WriteHeaderBox(out, config, 4);
  EXPECT_NE(out.find(Colour(0x1F) + "DDDD" + Colour(0x07)), std::string::npos);
  EXPECT_EQ(out.size(), 129u + 3u * 4u);
}

// Every style, built from its table row, for empty, ordinary and full-length titles.
TEST(HeaderBoxTest, EveryStyleFollowsItsRow) {
  const std::string titles[] = {"", "Top Posters", std::string(30, 'W')};
  for (int number = 1; number <= 10; ++number) {
    const HeaderStyle& s = HeaderStyles[number - 1];
    for (const std::string& title : titles) {
      SCOPED_TRACE("style " + std::to_string(number) + ", title length " +
                   std::to_string(title.size()));
      // Glyph j and attribute j belong together in a row; attribute 10 has no glyph and colours
      // the title.
      auto piece = [&](int j, std::size_t count) {
        return Colour(s.Attributes[j]) + std::string(count, static_cast<char>(s.Glyphs[j]));
      };
      const std::size_t n = title.size() + 2;
      const std::string line1 = piece(0, 1) + piece(1, n) + piece(2, 1) + "\r\n";
      // The title's sequence is written even for an empty title, so the count of sequences stays
      // at 11.
      const std::string line2 = piece(3, 1) + piece(4, 1) + Colour(s.Attributes[10]) + title +
                                piece(5, 1) + piece(6, 1) + "\r\n";
      const std::string line3 = piece(7, 1) + piece(8, n) + piece(9, 1) + "\n\r\n";
      const std::string box = BoxOf(static_cast<std::uint8_t>(number), title);
      EXPECT_EQ(box, line1 + line2 + line3);
      // With n = title length + 2, the lines show n + 2, title + 4 and n + 2 characters, which is
      // 3 * title + 12. Adding 110 bytes of sequences and 7 of line ends gives 129 + 3 * title.
      EXPECT_EQ(box.size(), 129u + 3u * title.size());
      EXPECT_EQ(box.substr(box.size() - 3), "\n\r\n");
      EXPECT_EQ(box.substr(line1.size() - 2, 2), "\r\n");
    }
  }
}

// Holds the table to literal values. EveryStyleFollowsItsRow reads its expectations from
// HeaderStyles and would accept a wrong entry there.
TEST(HeaderBoxTest, StylesMatchTheGallery) {
  struct Row {
    const char* glyphs;      // ten code page 437 bytes
    std::uint8_t attributes[11];
  };
  const Row rows[10] = {
      {"\xDC\xDC\xDC\xDB\xDB\xDB\xDB\xDF\xDF\xDF",
       {0x0F, 0x0F, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x08, 0x08, 0x08, 0x71}},
      {"\xDA\xC4\xBF\xB3  \xB3\xC0\xC4\xD9",
       {0x0F, 0x0F, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x08, 0x08, 0x08, 0x1F}},
      {"\xDA\xCD\xBF\xB3  \xB3\xC0\xCD\xD9",
       {0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0E}},
      {"\xDA\xC4\xBF\xB3  \xB3\xC0\xC4\xD9",
       {0x19, 0x19, 0x10, 0x19, 0x19, 0x19, 0x10, 0x19, 0x10, 0x10, 0x1E}},
      {"---    ---", {0x0F, 0x0F, 0x0F, 0x1F, 0x1F, 0x1F, 0x1F, 0x0F, 0x0F, 0x0F, 0x1F}},
      {"      \xDC \xDF\xDF", {0x00, 0x00, 0x00, 0x1B, 0x1B, 0x1B, 0x03, 0x00, 0x03, 0x03, 0x1B}},
      {"\xDA\xDA\xBF\xB3  \xB3\xC0\xC0\xD9",
       {0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x03}},
      {"\xDA\xC4\xBF\xB3  \xB3\xC0\xC4\xD9",
       {0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x09}},
      {"\xF7\xF7\xF7    \xF7\xF7\xF7",
       {0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x0B}},
      {"\xDA\xC4\xBF\xC3\xC4\xC4\xB4\xC0\xC4\xD9",
       {0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x1B}},
  };
  for (int number = 1; number <= 10; ++number) {
    SCOPED_TRACE("style " + std::to_string(number));
    const HeaderStyle& style = HeaderStyles[number - 1];
    const Row& row = rows[number - 1];
    // Stops the test before the loop below could read past a row that was typed too short.
    ASSERT_EQ(std::string(row.glyphs).size(), 10u);
    for (int j = 0; j < 10; ++j) {
      // The cast matters where char is signed: 0xDC would otherwise compare as a negative number
      // and differ from the stored byte.
      EXPECT_EQ(style.Glyphs[j], static_cast<std::uint8_t>(row.glyphs[j])) << "glyph " << j;
    }
    for (int j = 0; j < 11; ++j) {
      EXPECT_EQ(style.Attributes[j], row.attributes[j]) << "attribute " << j;
      // Blinking would lengthen a sequence from 10 to 12 bytes and upset the sizes and offsets
      // that the other tests count on.
      EXPECT_EQ(style.Attributes[j] & 0x80, 0) << "no style blinks";
    }
    EXPECT_EQ(&HeaderStyleFor(static_cast<std::uint8_t>(number)), &style);
  }
}

TEST(HeaderBoxTest, StyleSixFirstLineIsBlackSpaces) {
  const std::string box = BoxOf(6, "Top Callers");
  const std::string black = Colour(0x00);
  const std::string line1 = box.substr(0, box.find("\r\n"));
  EXPECT_EQ(line1, black + " " + black + std::string(13, ' ') + black + " ");
  const std::size_t line3_start = box.find("\r\n", line1.size() + 2) + 2;
  // 11 bytes are one 10-byte sequence and one glyph. The corner is a black space, and the run
  // after it changes to attribute 0x03.
  EXPECT_EQ(box.substr(line3_start, 11), black + " ");
  EXPECT_EQ(box.substr(line3_start + 11, 10), Colour(0x03));
}

TEST(HeaderBoxTest, StyleTenTitleStandsBetweenTees) {
  const std::string box = BoxOf(10, "Top Uploaders");
  const std::string blue = Colour(0x09);
  const std::string line2_expected = blue + "\xC3" + blue + "\xC4" + Colour(0x1B) +
                                     "Top Uploaders" + blue + "\xC4" + blue + "\xB4" + "\r\n";
  EXPECT_NE(box.find(line2_expected), std::string::npos);
}

// Covers both sides of the valid range 1 to 10 and the largest byte. Comparing addresses shows
// that the lookup returns the table's first row itself, not a copy of it.
TEST(HeaderBoxTest, OutOfRangeStyleNumbersUseStyleOne) {
  const std::string style_one = BoxOf(1, "Top Downloaders");
  for (std::uint8_t number : {std::uint8_t{0}, std::uint8_t{11}, std::uint8_t{255}}) {
    SCOPED_TRACE(static_cast<int>(number));
    EXPECT_EQ(&HeaderStyleFor(number), &HeaderStyles[0]);
    EXPECT_EQ(BoxOf(number, "Top Downloaders"), style_one);
  }
}

TEST(HeaderBoxTest, AppendsAfterWhatTheOutputHolds) {
  std::string out = "before";
  WriteHeaderBox(out, ConfigWith(2, 1, "X"), 1);
  EXPECT_EQ(out.substr(0, 6), "before");
  EXPECT_EQ(out.substr(6, 10), Colour(0x0F));
}

}  // namespace
}  // namespace quilbex::output
