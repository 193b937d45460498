// The one model of a run's bulletins.
#include "output/bulletin_model.h"

#include <algorithm>
#include <utility>

#include "output/bulletin_composer.h"
#include "output/message_converter.h"

namespace quilbex::output {

namespace {

// The lists of one ranking with their own titles over QUILBEX.CFG's.
ComposedLists ComposeWithTitles(const config::ConfigRecord& config, const lists::RankTables& tables,
                                const BulletinSource& source) {
  config::ConfigRecord titled = config;
  for (std::size_t k = 0; k < source.titles.size(); ++k) {
    if (source.titles[k]) titled.Title[k].Assign(*source.titles[k]);
  }
  ListRowsTable rows = ComposeListRowsTable(titled, tables);
  for (ListRows& list : rows) {
    list.period = source.period;
    list.since = source.since;
    list.until = source.until;
  }
  if (source.last_night != nullptr) SetMovements(rows, tables, *source.last_night);
  ListTexts message_texts;
  ListTexts texts = ComposeLists(titled, rows, source.show_movement && source.last_night != nullptr,
                                 &message_texts);
  ComposedLists composed =
      ComposeListSet(std::move(rows), std::move(texts), std::move(message_texts));
  composed.source = source;
  return composed;
}

}  // namespace

ComposedLists ComposeListSet(ListRowsTable rows, ListTexts texts) {
  // A bulletin's lines are its lists' lines, so its .MSG text is theirs, and its screen
  // is theirs one below the other.
  ListTexts message_texts = ConvertToMessageLists(texts);
  return ComposeListSet(std::move(rows), std::move(texts), std::move(message_texts));
}

ComposedLists ComposeListSet(ListRowsTable rows, ListTexts texts, ListTexts message_texts) {
  ComposedLists composed;
  composed.rows = std::move(rows);
  composed.texts = std::move(texts);
  composed.message_texts = std::move(message_texts);
  return composed;
}

ComposedBulletin ComposeBulletinOf(const config::ConfigRecord& config, int bulletin,
                                   const ComposedLists& lists) {
  ComposedBulletin composed;
  composed.bulletin = bulletin;
  composed.lists = &lists;
  // A to E, as the bulletin shows them.
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    if (!config.HasSubBulletin(bulletin, k)) continue;
    composed.shown.push_back(&lists.rows[static_cast<std::size_t>(k - 1)]);
    composed.shown_lists.push_back(static_cast<std::size_t>(k - 1));
  }
  // The .MSG bytes are the .ANS bytes converted, without a pass over the whole bulletin.
  composed.ans_pieces = BulletinPiecesOf(config, bulletin, lists.texts);
  composed.msg_pieces = MessagePiecesOf(config, bulletin, lists.message_texts);
  return composed;
}

std::vector<ScreenRow> CallerScreen(const ComposedBulletin& bulletin) {
  std::vector<const PaintedText*> screens;
  for (std::size_t k : bulletin.shown_lists) {
    std::optional<PaintedText>& painted = bulletin.lists->screens[k];
    if (!painted) painted = PaintText(bulletin.lists->texts[k]);
    screens.push_back(&*painted);
  }
  // The clear screen the .ANS starts with leaves nothing to clear.
  return JoinPainted(screens);
}

BulletinModel ComposeBulletinModel(
    const config::ConfigRecord& config, const std::vector<lists::RankTables>& rankings,
    const std::array<BulletinSource, config::kBulletinCount>& sources) {
  BulletinModel model;
  model.config = config;
  for (std::size_t b = 0; b < config::kBulletinCount; ++b) {
    // Any non-zero flag is active; an inactive bulletin writes nothing.
    if (config.Active[b] == 0) continue;
    const BulletinSource& source = sources[b];
    auto same = std::find_if(model.lists.begin(), model.lists.end(),
                             [&](const ComposedLists& c) { return c.source == source; });
    if (same == model.lists.end()) {
      model.lists.push_back(ComposeWithTitles(config, rankings[source.ranking], source));
      same = model.lists.end() - 1;
    }
    model.bulletins[b] = ComposeBulletinOf(config, static_cast<int>(b + 1), *same);
  }
  return model;
}

}  // namespace quilbex::output
