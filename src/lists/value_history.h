// How the values of a list's top users went over the nights the history keeps: for a
// chart of the top five beside the list.
#pragma once

#include <optional>
#include <vector>

#include "base/result.h"
#include "history/history.h"
#include "lists/ranking.h"

namespace quilbex::lists {

// The users charted: the top five of a list.
constexpr int kChartedRanks = 5;

// The values of one list's top users, night by night.
struct ValueHistory {
  std::vector<history::HistoryDay> nights;  // oldest first
  // [rank - 1][night]: the user's value that night; none where the slot was not yet theirs
  // (another name hash), the snapshot did not reach the record, or the night lies before
  // the list's baseline.
  std::vector<std::vector<std::optional<RankValue>>> values;
};

// For list 1..5 (A..E) ranked in `table`, each of its first kChartedRanks users' value on
// each of `nights` (snapshots in `directory`): the count itself, or for a period list the
// change since `baseline`, counted only from nights after it.
Result<ValueHistory> ReadValueHistory(int sub_bulletin, const RankTable& table,
                                      const std::vector<history::HistoryDay>& nights,
                                      const std::string& directory,
                                      const std::optional<history::HistoryDay>& baseline);

}  // namespace quilbex::lists
