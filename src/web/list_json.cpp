// The lists of a bulletin as JSON.
#include "web/list_json.h"

#include <array>
#include <nlohmann/json.hpp>

#include "web/web_page.h"

namespace quilbex::web {

namespace {

// Builds the JSON text of a bulletin from its composed lists: one object with the board's details
// and an array of lists, each holding its rows. ComposeListJson fills the outer object and each
// list's entry, and RowJson turns one row into an object. The ordered JSON type keeps the keys in
// the order they are set here, so moving an assignment changes the output. The statistic names are
// looked up by sub-bulletin number less one, so their order must match lists A to E.
constexpr std::array<std::string_view, 5> kStatistics = {
    "uploaded_kilobytes", "downloaded_kilobytes", "posts", "calls", "posts_per_call"};
constexpr int kRatioSubBulletin = 5;

// Both ways of working out the value divide by the row's denominator, so it must not be zero.
nlohmann::ordered_json RowJson(int sub_bulletin, const output::ListRow& row) {
  nlohmann::ordered_json json;
  json["rank"] = row.rank;
  json["name"] = row.name ? nlohmann::ordered_json(Cp437TextToUtf8(*row.name)) : nullptr;
  // The ratio as the exact fraction's value; the others are whole numbers.
  if (sub_bulletin == kRatioSubBulletin) {
    json["value"] = static_cast<double>(row.value.numerator) /
                    static_cast<double>(row.value.denominator);
  } else {
    json["value"] = row.value.numerator / row.value.denominator;
  }
  json["text"] = row.value_text;
  json["line"] = Cp437TextToUtf8(output::ListLineText(row));
  // Without a known movement the key is left out, which keeps "not known" apart from 0,
  // "unchanged".
  if (row.movement) {
    json["movement"] = row.movement->is_new ? nlohmann::ordered_json("new")
                                            : nlohmann::ordered_json(row.movement->places);
  }
  return json;
}

}  // namespace

std::string ComposeListJson(int bulletin, std::string_view file_name,
                            const std::vector<const output::ListRows*>& lists,
                            const WebBoard& board) {
  nlohmann::ordered_json json;
  json["bulletin"] = bulletin;
  json["name"] = Cp437TextToUtf8(file_name);
  json["board"] = board.name.empty() ? nlohmann::ordered_json(nullptr)
                                     : nlohmann::ordered_json(Cp437TextToUtf8(board.name));
  const std::string made = Rfc3339Time(board.made, board.utc_offset_minutes);
  json["generated_at"] = made;
  // Set before the loop so that a bulletin without lists gives [] and not a missing key.
  json["lists"] = nlohmann::ordered_json::array();
  for (const output::ListRows* list : lists) {
    nlohmann::ordered_json entry;
    // Sub-bulletin 1 gives "A" and 5 gives "E".
    entry["letter"] = std::string(1, static_cast<char>('A' + list->sub_bulletin - 1));
    entry["title"] = Cp437TextToUtf8(list->title);
    entry["statistic"] = std::string(kStatistics[static_cast<std::size_t>(list->sub_bulletin - 1)]);
    if (list->period) {
      entry["period"] = Cp437TextToUtf8(*list->period);
      entry["since"] = list->since ? nlohmann::ordered_json(*list->since) : nullptr;
      // A period without an end of its own runs up to the making of the lists, the same text as
      // generated_at.
      entry["until"] = list->until ? *list->until : made;
    }
    entry["rows"] = nlohmann::ordered_json::array();
    for (const output::ListRow& row : list->rows) {
      entry["rows"].push_back(RowJson(list->sub_bulletin, row));
    }
    json["lists"].push_back(std::move(entry));
  }
  // dump throws on a string that is not valid UTF-8, so code page 437 text has to be converted
  // before it is stored.
  return json.dump(2) + "\n";
}

}  // namespace quilbex::web
