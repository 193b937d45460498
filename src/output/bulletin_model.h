// The one model a run composes and every output is written from: the lists ranked once,
// each set of lists composed once (ranks, names and values, the .ANS text, the .MSG text,
// the screen cells), and each active bulletin's .ANS bytes, .MSG bytes and caller's
// screen made of them. The bulletins, the web pages, their JSON and the screen all
// read it; nothing composes a list or a bulletin a second time.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_pieces.h"
#include "config/config_record.h"
#include "lists/ranking.h"
#include "output/bulletin_composer.h"
#include "output/caller_screen.h"
#include "output/list_text.h"

namespace quilbex::output {

// The titles a bulletin's lists carry over QUILBEX.CFG's, A to E; none keeps QUILBEX.CFG's.
using ListTitles = std::array<std::optional<std::string>, config::kSubBulletinCount>;

// What bulletin 1..5 shows: the ranking of its period, with its own titles, and what
// its lists say of the time they cover (none of it for all time).
struct BulletinSource {
  std::size_t ranking = 0;
  ListTitles titles;
  std::optional<std::string> period;  // the period as the sysop reads it
  std::optional<std::string> since;   // the instants it counts between, RFC 3339
  std::optional<std::string> until;
  // The same lists as the night before ranked them, where the history holds that night:
  // each rank's movement is counted from them.
  const lists::RankTables* last_night = nullptr;
  bool show_movement = false;  // in the .ANS and .MSG too, where it is known

  bool operator==(const BulletinSource&) const = default;
};

// One set of the five lists A to E, composed once for every bulletin that shows it.
struct ComposedLists {
  BulletinSource source;    // what they show
  ListRowsTable rows;       // each list's ranks, names and values
  ListTexts texts;          // each list's .ANS text
  ListTexts message_texts;  // each list's .MSG text
  // Each list's cells, painted from its .ANS text the first time an output asks for them
  // (CallerScreen): a run that writes no web page paints none.
  mutable std::array<std::optional<PaintedText>, config::kSubBulletinCount> screens;
};

// One active bulletin as every output shows it.
struct ComposedBulletin {
  int bulletin = 0;                    // 1..5
  std::vector<const ListRows*> shown;  // the lists it shows, A to E
  // The .ANS and .MSG bytes as pieces of its lists' texts: bulletins that show the same
  // lists hold their texts once, and a file is written and compared from the pieces.
  BulletinPieces ans_pieces;
  BulletinPieces msg_pieces;
  const ComposedLists* lists = nullptr;  // the lists it shows them from
  std::vector<std::size_t> shown_lists;  // which of them, 0..4 for A to E

  std::string Ans() const { return base::JoinPieces(ans_pieces); }  // the .ANS bytes
  std::string Msg() const { return base::JoinPieces(msg_pieces); }  // the .MSG bytes
};

struct BulletinModel {
  BulletinModel() = default;
  // The bulletins point into `lists`: the model moves whole, and is never copied.
  BulletinModel(const BulletinModel&) = delete;
  BulletinModel& operator=(const BulletinModel&) = delete;
  BulletinModel(BulletinModel&&) = default;
  BulletinModel& operator=(BulletinModel&&) = default;

  config::ConfigRecord config;  // QUILBEX.CFG: the bulletins' names and colours
  std::deque<ComposedLists> lists;
  // Bulletins 1..5 at [0]..[4]; only the active ones.
  std::array<std::optional<ComposedBulletin>, config::kBulletinCount> bulletins;
};

// The model of a run: `rankings` are the rank tables of each of its rankings, `sources`
// say which each bulletin shows. Bulletins alike share one composition of their lists.
BulletinModel ComposeBulletinModel(
    const config::ConfigRecord& config, const std::vector<lists::RankTables>& rankings,
    const std::array<BulletinSource, config::kBulletinCount>& sources);

// A set of lists from their rows and .ANS texts: their .MSG texts and cells are made
// from those texts, once.
ComposedLists ComposeListSet(ListRowsTable rows, ListTexts texts);
// The same with their .MSG texts already made (ComposeLists makes them as it goes).
ComposedLists ComposeListSet(ListRowsTable rows, ListTexts texts, ListTexts message_texts);

// Bulletin 1..5 of `config` as it shows `lists`.
ComposedBulletin ComposeBulletinOf(const config::ConfigRecord& config, int bulletin,
                                   const ComposedLists& lists);

// What a caller's terminal shows of `bulletin`: its lists' cells one below the other.
std::vector<ScreenRow> CallerScreen(const ComposedBulletin& bulletin);

}  // namespace quilbex::output
