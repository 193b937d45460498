// The text of the five lists, composed once per run.
#include "output/list_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/text_file.h"
#include "output/color_sequence.h"
#include "output/header_box.h"
#include "output/message_converter.h"

namespace quilbex::output {

namespace {

constexpr int kRatioSubBulletin = 5;

bool ShowsKilobytes(int sub_bulletin) { return sub_bulletin == 1 || sub_bulletin == 2; }

void AppendNumber(std::string& out, std::int64_t number) {
  char digits[24];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, number);
  // By count: the iterator pair would go through the general replace, several times slower.
  out.append(digits, static_cast<std::size_t>(written.ptr - digits));
}

// The colour sequences of a list line's RANK, NAME, POINT and SCORE, the same on every
// line of a run: written once per list.
struct LineColors {
  explicit LineColors(const config::ConfigRecord& config) {
    WriteColorSequence(rank, config.RankColor);
    WriteColorSequence(name, config.NameColor);
    WriteColorSequence(point, config.PointColor);
    WriteColorSequence(score, config.ScoreColor);
    // What stands between the rank's digits and the name, and between the dots and the
    // value, the same on every line: appended whole.
    after_rank = ". " + name;
    before_value = score + " ";
  }
  std::string rank, name, point, score;
  std::string after_rank, before_value;
};

// A rank's line, its value already written as the list shows it.
void AppendListLine(std::string& out, const LineColors& colors, int rank,
                    std::string_view value_text, std::string_view name) {
  out += colors.rank;
  // Two columns for ranks 1 to 99; from rank 100 on the line stands one column further right.
  if (rank < 10) out += ' ';
  AppendNumber(out, rank);
  out += colors.after_rank;
  out += name;
  // The colour of the dots is written even when the name leaves no room for them.
  out += colors.point;
  if (name.size() < kNameFieldWidth) out.append(kNameFieldWidth - name.size(), '.');
  out += colors.before_value;
  out += value_text;
  out += "\r\n";
}

}  // namespace

std::string ShownName(std::string_view stored_name) {
  std::string shown(stored_name.substr(0, kLongestName));
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

void WriteRankValue(std::string& out, int sub_bulletin, const lists::RankValue& value) {
  if (sub_bulletin == kRatioSubBulletin) {
    // Hundredths rounded half up: floor(100 p / c + 1/2) = floor((200 p + c) / 2c).
    std::int64_t hundredths =
        (200 * value.numerator + value.denominator) / (2 * value.denominator);
    std::int64_t cents = hundredths % 100;
    AppendNumber(out, hundredths / 100);
    out += '.';
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    return;
  }
  AppendNumber(out, value.numerator / value.denominator);
  if (ShowsKilobytes(sub_bulletin)) out += 'K';
}

ListRows ComposeListRows(const config::ConfigRecord& config, int sub_bulletin,
                         const lists::RankTable& table) {
  ListRows list;
  list.sub_bulletin = sub_bulletin;
  list.title = config.Title[static_cast<std::size_t>(sub_bulletin - 1)].Text();
  // The table holds the ranks its list shows, 1..N.
  const int list_length = static_cast<int>(table.entries.size());
  list.rows.reserve(static_cast<std::size_t>(list_length));
  for (int rank = 1; rank <= list_length; ++rank) {
    const lists::RankEntry& entry = table.Rank(rank);
    ListRow& row = list.rows.emplace_back();
    row.rank = rank;
    if (!entry.IsEmpty()) row.name = ShownName(table.Name(rank));
    row.value = entry.value;
    WriteRankValue(row.value_text, sub_bulletin, entry.value);
  }
  return list;
}

ListRowsTable ComposeListRowsTable(const config::ConfigRecord& config,
                                   const lists::RankTables& tables) {
  ListRowsTable lists;
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    lists[static_cast<std::size_t>(k - 1)] =
        ComposeListRows(config, k, tables[static_cast<std::size_t>(k - 1)]);
  }
  return lists;
}

std::string_view RowName(const ListRow& row) {
  return row.name ? std::string_view(*row.name) : kNobodyName;
}

std::string ListLineText(const ListRow& row) {
  const std::string_view name = RowName(row);
  std::string line;
  if (row.rank < 10) line += ' ';
  line += std::to_string(row.rank);
  line += ". ";
  line += name;
  if (name.size() < kNameFieldWidth) line.append(kNameFieldWidth - name.size(), '.');
  line += ' ';
  line += row.value_text;
  return line;
}

std::string ComposeList(const config::ConfigRecord& config, const ListRows& list,
                        bool show_movement) {
  std::string out;
  WriteHeaderBox(out, config, list.sub_bulletin);
  const LineColors colors(config);
  out.reserve(out.size() + list.rows.size() * 96 + 8);
  for (const ListRow& row : list.rows) {
    if (show_movement && row.movement) {
      // After the value, in the rank's colour: at most " -254" more, so the longest
      // line (rank 255, a full name field, a ten-digit value) stays within 80 columns.
      AppendListLine(out, colors, row.rank,
                     row.value_text + colors.rank + " " + MovementText(*row.movement),
                     RowName(row));
      continue;
    }
    AppendListLine(out, colors, row.rank, row.value_text, RowName(row));
  }
  out += "\x1b[0m";
  return out;
}

std::string ComposeList(const config::ConfigRecord& config, int sub_bulletin,
                        const lists::RankTable& table) {
  return ComposeList(config, ComposeListRows(config, sub_bulletin, table));
}

std::string MovementText(const Movement& movement) {
  if (movement.is_new) return "new";
  if (movement.places == 0) return "=";
  return (movement.places > 0 ? "+" : "") + std::to_string(movement.places);
}

void SetMovements(ListRowsTable& rows, const lists::RankTables& today,
                  const lists::RankTables& last_night) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const lists::RankTable& then = last_night[k];
    for (ListRow& row : rows[k].rows) {
      const lists::RankEntry& entry = today[k].Rank(row.rank);
      if (entry.IsEmpty()) continue;
      Movement movement{true, 0};
      // The night's table ranks a record only while its slot was the same user's.
      for (std::size_t at = 0; at < then.entries.size(); ++at) {
        if (then.entries[at].record_number == entry.record_number) {
          movement = {false, static_cast<int>(at + 1) - row.rank};
          break;
        }
      }
      row.movement = movement;
    }
  }
}

ListTexts ComposeLists(const config::ConfigRecord& config, const ListRowsTable& lists,
                       bool show_movement, ListTexts* message_texts) {
  ListTexts texts;
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    const auto at = static_cast<std::size_t>(k - 1);
    const std::string list = ComposeList(config, lists[at], show_movement);
    std::string& text = texts[at];
    text.reserve(list.size() + 2);
    std::string* message = message_texts != nullptr ? &(*message_texts)[at] : nullptr;
    if (message != nullptr) message->reserve(list.size() + 2);
    AppendTextLines(text, list, message);
  }
  return texts;
}

ListTexts ComposeLists(const config::ConfigRecord& config, const lists::RankTables& tables) {
  return ComposeLists(config, ComposeListRowsTable(config, tables));
}

void AppendTextLines(std::string& out, std::string_view text, std::string* message) {
  base::TextReader reader(text);
  // The end test follows the copy: text of no bytes still gives one empty line.
  do {
    const std::string_view line = reader.NextLine();
    out += line;
    out += "\r\n";
    // The copied lines read back as these very lines: no CR, no 0x1A, none longer
    // than 255.
    if (message != nullptr) {
      AppendMessageLine(*message, line);
      *message += "\r\n";
    }
  } while (!reader.AtEnd());
}

}  // namespace quilbex::output
