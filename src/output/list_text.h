// The text of the five lists, one per sub-bulletin A to E: a header box, one line per
// rank and a colour reset, composed once from the rank tables and kept in memory for
// every bulletin that holds the list.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "lists/ranking.h"

namespace quilbex::output {

// The name shown for an empty rank.
inline constexpr std::string_view kNobodyName = "<Nobody>";

// Names and dots fill this many characters.
constexpr std::size_t kNameFieldWidth = 40;

// The longest name Renegade stores; a longer one comes of a damaged record.
constexpr std::size_t kLongestName = 36;

// A user's name as every output shows it (the .ANS and .MSG lines, the web page, the JSON,
// and so --show): each control byte (below 32, and 127) as one "?", so that a caller's name
// can neither end the bulletin (0x1A), start a line nor send the caller's terminal an
// escape sequence, and the line keeps its width; a name longer than kLongestName cut to
// it, so that every line stays within 79 columns. Any other name stays as stored.
std::string ShownName(std::string_view stored_name);

// Appends the value of a rank as list 1..5 (A..E) writes it: "1234K" for uploads and
// downloads, "17" for posts and calls, "0.13" for the post/call ratio (two decimals,
// halves rounded up, worked out on the exact fraction).
void WriteRankValue(std::string& out, int sub_bulletin, const lists::RankValue& value);

// Where a rank's user stood on the list of the night before: `places` up (positive) or
// down (negative), or not on it at all.
struct Movement {
  bool is_new = false;
  int places = 0;
  bool operator==(const Movement&) const = default;
};

// One rank of a list as the list shows it.
struct ListRow {
  int rank = 0;
  std::optional<std::string> name;  // the name as ShownName shows it; none for an empty rank
  lists::RankValue value;
  std::string value_text;  // the value as the line shows it: "1234K", "17", "0.13"
  // Since the night before, where the history holds that night; none for an empty rank.
  std::optional<Movement> movement;
};

// How the values of a list's top users went over the kept nights, for a chart: the
// nights' dates, today's last, and each charted rank's value on each (none where it
// was not that user's or lies before the list's start).
struct ListChart {
  std::vector<std::string> nights;  // "2027-01-02"
  std::vector<std::vector<std::optional<double>>> values;  // [rank - 1][night]
};

// A list as its bulletin shows it, for readers other than the board (the web page and
// its JSON): the same ranks, names and values the list's lines are written from.
struct ListRows {
  int sub_bulletin = 0;  // 1..5, A..E
  std::string title;     // the list's title as stored (code page 437)
  std::optional<std::string> period;  // the time the list covers, where one is known
  // When a period list's count starts and ends, as RFC 3339 gives an instant: the
  // instants its snapshots were taken. No start where no snapshot gives one; no end
  // where it counts to the lists' own making.
  std::optional<std::string> since;
  std::optional<std::string> until;
  std::vector<ListRow> rows;          // ranks 1..N
  std::optional<ListChart> chart;     // where the history holds a night before today
};

using ListRowsTable = std::array<ListRows, config::kSubBulletinCount>;

// The name a row's line shows in every output: its name, and <Nobody> for an empty rank.
std::string_view RowName(const ListRow& row);

// The ranks 1..N of list 1..5 from its rank table, N the table's length.
ListRows ComposeListRows(const config::ConfigRecord& config, int sub_bulletin,
                         const lists::RankTable& table);

ListRowsTable ComposeListRowsTable(const config::ConfigRecord& config,
                                   const lists::RankTables& tables);

// The line text of a row without its colours and line end: " 1. NAME....... 1234K"
// (an empty rank shows <Nobody>).
std::string ListLineText(const ListRow& row);

// The bytes of list 1..5: the header box, one line per rank 1..N (an empty rank is
// <Nobody>), and ESC "[0m" with no line end.
std::string ComposeList(const config::ConfigRecord& config, int sub_bulletin,
                        const lists::RankTable& table);
std::string ComposeList(const config::ConfigRecord& config, const ListRows& list,
                        bool show_movement = false);

// A movement in printable ASCII, as a bulletin line ends with it: "+3", "-2", "new", "=".
std::string MovementText(const Movement& movement);

// Each rank of `rows` given its movement: where its user (the record, while it is still
// the same user's) stood in `last_night`'s table of the same list. An empty rank gets none.
void SetMovements(ListRowsTable& rows, const lists::RankTables& today,
                  const lists::RankTables& last_night);

// The five lists A to E as a bulletin holds them: each list's bytes read as lines of
// text (see AppendTextLines), every line ended by CR LF.
using ListTexts = std::array<std::string, config::kSubBulletinCount>;

ListTexts ComposeLists(const config::ConfigRecord& config, const lists::RankTables& tables);
// With `show_movement`, each line that knows its movement ends with it (MovementText),
// in the RANK colour.
// With `message_texts`, each list's .MSG text goes there too, converted from the same
// lines as they are read (ConvertToMessageLists of the result, without reading it again).
ListTexts ComposeLists(const config::ConfigRecord& config, const ListRowsTable& lists,
                       bool show_movement = false, ListTexts* message_texts = nullptr);

// Copies every line of `text` to the end of `out`, each ended by CR LF, the way a DOS
// program reads text: a line ends at CR (one LF after it is skipped) and keeps at most
// 255 characters, a lone LF is data, and 0x1A ends the text. At least one line is
// copied, so empty text adds CR LF. With `message`, each line's .MSG form is added there,
// ended by CR LF too.
void AppendTextLines(std::string& out, std::string_view text, std::string* message = nullptr);

}  // namespace quilbex::output
