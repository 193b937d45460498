// Tests of the one model a run composes: which lists each bulletin shares, its bytes and
// its caller's screen, each made once and the same as made whole.
#include "output/bulletin_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "output/bulletin_composer.h"
#include "output/message_converter.h"
#include "support/caller_screens.h"
#include "support/rank_tables.h"

namespace quilbex::output {
namespace {

const std::string kEsc = "\x1b";

// Each list holds these names, ranked in this order; they clear the screen, move a row
// down without a CR, fill more than a row, and leave a sequence unfinished.
lists::RankTables NaughtyTables(int list_length) {
  const std::string names[] = {"PLAIN",
                               kEsc + "[2JCLEAR",
                               "LONE\nLF",
                               std::string(90, 'W'),
                               kEsc + "[5;31mBLINK",
                               "TAIL" + kEsc + "[",
                               kEsc + "[1"};
  lists::RankTables tables;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    std::uint32_t record = 2;
    for (const std::string& name : names) {
      testing::InsertRanked(tables[k], list_length, {static_cast<std::int64_t>(100 - record), 1},
                            record, name);
      ++record;
    }
  }
  return tables;
}

config::ConfigRecord AllActive(int list_length) {
  config::ConfigRecord config = config::CreateDefaultConfig();
  config.ListLength.fill(static_cast<std::uint8_t>(list_length));
  config.Active.fill(1);
  for (int b = 0; b < config::kBulletinCount; ++b) {
    config.FileName[static_cast<std::size_t>(b)].Assign("BULL" + std::to_string(b + 1));
  }
  return config;
}

std::string CellsText(const std::vector<ScreenRow>& screen) {
  std::string text;
  for (const ScreenRow& row : screen) {
    for (const ScreenCell& cell : row) {
      text += static_cast<char>(cell.character);
      text += static_cast<char>(cell.attribute);
    }
    text += '|';
  }
  return text;
}

// Each list is painted once, when asked for, and a bulletin's screen is joined from its
// lists: cell for cell what a terminal shows of the whole .ANS, whichever lists the
// bulletin holds, and its .MSG is the .ANS converted.
TEST(BulletinModel, ScreenAndMessageAreTheAnsBulletinsOwn) {
  for (int list_length : {0, 3, 9}) {
    config::ConfigRecord config = AllActive(list_length);
    for (int contents = 0; contents < 32; ++contents) {
      config.Contents.fill(static_cast<std::uint8_t>(contents << 1));
      SCOPED_TRACE("length " + std::to_string(list_length) + ", contents " +
                   std::to_string(contents));
      const BulletinModel model = ComposeBulletinModel(config, {NaughtyTables(list_length)}, {});
      ASSERT_TRUE(model.bulletins[0]);
      const ComposedBulletin& bulletin = *model.bulletins[0];
      const std::string expected = CellsText(testing::PaintCallerScreen(bulletin.Ans()));
      EXPECT_EQ(CellsText(CallerScreen(bulletin)), expected);
      // Painted once, its lists' cells serve again.
      EXPECT_EQ(CellsText(CallerScreen(bulletin)), expected);
      EXPECT_EQ(bulletin.Msg(), ConvertToMessageText(bulletin.Ans()));
      EXPECT_EQ(bulletin.shown.size(), static_cast<std::size_t>(__builtin_popcount(contents)));
    }
  }
}

// Bulletins of one ranking and the same titles share one composition; another period or
// a title of its own is composed apart, and an inactive bulletin is not in the model.
TEST(BulletinModel, BulletinsAlikeShareTheirLists) {
  config::ConfigRecord config = AllActive(3);
  config.Active[3] = 0;
  config.Contents.fill(config::ContentsBit(1));
  config.Title[0].Assign("ALL TIME");
  std::array<BulletinSource, config::kBulletinCount> sources{};
  sources[1].ranking = 1;
  sources[2].titles[0] = "THIS WEEK";
  sources[4].ranking = 1;
  lists::RankTables nobody;
  nobody.fill(lists::RankTable(3));
  const BulletinModel model = ComposeBulletinModel(config, {NaughtyTables(3), nobody}, sources);

  EXPECT_EQ(model.lists.size(), 3u);
  EXPECT_FALSE(model.bulletins[3]);
  for (std::size_t b : {0u, 1u, 2u, 4u}) ASSERT_TRUE(model.bulletins[b]) << b;
  EXPECT_EQ(model.bulletins[1]->shown[0], model.bulletins[4]->shown[0]);
  EXPECT_NE(model.bulletins[0]->shown[0], model.bulletins[2]->shown[0]);
  EXPECT_EQ(model.bulletins[0]->shown[0]->title, "ALL TIME");
  EXPECT_EQ(model.bulletins[2]->shown[0]->title, "THIS WEEK");
  EXPECT_NE(model.bulletins[2]->Ans().find("THIS WEEK"), std::string::npos);
  EXPECT_EQ(model.bulletins[0]->Ans().find("THIS WEEK"), std::string::npos);
  // Ranking 1 has nobody yet.
  ASSERT_EQ(model.bulletins[1]->shown[0]->rows.size(), 3u);
  EXPECT_FALSE(model.bulletins[1]->shown[0]->rows[0].name);
  EXPECT_EQ(model.bulletins[0]->shown[0]->rows[0].name, "PLAIN");
  // The bytes are the composer's, from the lists composed once.
  EXPECT_EQ(model.bulletins[2]->Ans(), ComposeBulletin(config, 3, model.lists[2].texts));
}

// Each rank knows where its user stood the night before, in every bulletin; only a
// bulletin that shows it in its lines is composed apart from the others.
TEST(BulletinModel, MovementIsInEveryRowAndInTheLinesOfThoseThatShowIt) {
  config::ConfigRecord config = AllActive(3);
  config.Contents.fill(config::ContentsBit(1));
  lists::RankTables night;
  for (lists::RankTable& table : night) {
    testing::InsertRanked(table, 3, {50, 1}, 4, "LONE\nLF");  // first then, third now
    testing::InsertRanked(table, 3, {40, 1}, 2, "PLAIN");      // second then, first now
  }
  std::array<BulletinSource, config::kBulletinCount> sources{};
  for (BulletinSource& source : sources) source.last_night = &night;
  sources[1].show_movement = true;
  const BulletinModel model = ComposeBulletinModel(config, {NaughtyTables(3)}, sources);

  EXPECT_EQ(model.lists.size(), 2u);
  EXPECT_EQ(model.bulletins[0]->shown[0], model.bulletins[2]->shown[0]);
  const std::vector<ListRow>& rows = model.bulletins[0]->shown[0]->rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].movement, (Movement{false, 1}));
  EXPECT_EQ(rows[1].movement, (Movement{true, 0}));
  EXPECT_EQ(rows[2].movement, (Movement{false, -2}));
  for (const char* shown : {" +1\r\n", " new\r\n", " -2\r\n"}) {
    EXPECT_NE(model.bulletins[1]->Ans().find(shown), std::string::npos) << shown;
    EXPECT_NE(model.bulletins[1]->Msg().find(shown), std::string::npos) << shown;
    EXPECT_EQ(model.bulletins[0]->Ans().find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(CellsText(CallerScreen(*model.bulletins[1])),
            CellsText(testing::PaintCallerScreen(model.bulletins[1]->Ans())));
}

}  // namespace
}  // namespace quilbex::output
