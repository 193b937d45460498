// The text of the five lists, composed once per run.
#include "output/list_text.h"

#include "base/text_file.h"
#include "output/color_sequence.h"
#include "output/header_box.h"

namespace quilbex::output {

namespace {

constexpr int kRatioSubBulletin = 5;

bool ShowsKilobytes(int sub_bulletin) { return sub_bulletin == 1 || sub_bulletin == 2; }

}  // namespace

void WriteRankValue(std::string& out, int sub_bulletin, const lists::RankValue& value) {
  if (sub_bulletin == kRatioSubBulletin) {
    // Hundredths rounded half up: floor(100 p / c + 1/2) = floor((200 p + c) / 2c).
    std::int64_t hundredths =
        (200 * value.numerator + value.denominator) / (2 * value.denominator);
    std::int64_t cents = hundredths % 100;
    out += std::to_string(hundredths / 100);
    out += '.';
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    return;
  }
  out += std::to_string(value.numerator / value.denominator);
  if (ShowsKilobytes(sub_bulletin)) out += 'K';
}

void WriteListLine(std::string& out, const config::ConfigRecord& config, int rank,
                   int sub_bulletin, const lists::RankEntry& entry, std::string_view name) {
  WriteColorSequence(out, config.RankColor);
  // Two columns for ranks 1 to 99; from rank 100 on the line stands one column further right.
  if (rank < 10) out += ' ';
  out += std::to_string(rank);
  out += ". ";
  WriteColorSequence(out, config.NameColor);
  out += name;
  // The colour of the dots is written even when the name leaves no room for them.
  WriteColorSequence(out, config.PointColor);
  if (name.size() < kNameFieldWidth) out.append(kNameFieldWidth - name.size(), '.');
  WriteColorSequence(out, config.ScoreColor);
  out += ' ';
  WriteRankValue(out, sub_bulletin, entry.value);
  out += "\r\n";
}

ListRows ComposeListRows(const config::ConfigRecord& config, int sub_bulletin,
                         const lists::RankTable& table) {
  ListRows list;
  list.sub_bulletin = sub_bulletin;
  list.title = config.Title[static_cast<std::size_t>(sub_bulletin - 1)].Text();
  int list_length = config.ListLength[static_cast<std::size_t>(sub_bulletin - 1)];
  list.rows.reserve(static_cast<std::size_t>(list_length));
  for (int rank = 1; rank <= list_length; ++rank) {
    const lists::RankEntry& entry = table.Rank(rank);
    ListRow& row = list.rows.emplace_back();
    row.rank = rank;
    if (!entry.IsEmpty()) row.name = table.Name(rank);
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

std::string ListLineText(const ListRow& row) {
  const std::string_view name = row.name ? std::string_view(*row.name) : kNobodyName;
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

std::string ComposeList(const config::ConfigRecord& config, const ListRows& list) {
  std::string out;
  WriteHeaderBox(out, config, list.sub_bulletin);
  for (const ListRow& row : list.rows) {
    lists::RankEntry entry;
    entry.value = row.value;
    WriteListLine(out, config, row.rank, list.sub_bulletin, entry,
                  row.name ? std::string_view(*row.name) : kNobodyName);
  }
  out += "\x1b[0m";
  return out;
}

std::string ComposeList(const config::ConfigRecord& config, int sub_bulletin,
                        const lists::RankTable& table) {
  return ComposeList(config, ComposeListRows(config, sub_bulletin, table));
}

ListTexts ComposeLists(const config::ConfigRecord& config, const ListRowsTable& lists) {
  ListTexts texts;
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    const std::string list = ComposeList(config, lists[static_cast<std::size_t>(k - 1)]);
    std::string& text = texts[static_cast<std::size_t>(k - 1)];
    text.reserve(list.size() + 2);
    AppendTextLines(text, list);
  }
  return texts;
}

ListTexts ComposeLists(const config::ConfigRecord& config, const lists::RankTables& tables) {
  return ComposeLists(config, ComposeListRowsTable(config, tables));
}

void AppendTextLines(std::string& out, std::string_view text) {
  console::TextReader reader(text);
  // The end test follows the copy: text of no bytes still gives one empty line.
  do {
    out += reader.NextLine();
    out += "\r\n";
  } while (!reader.AtEnd());
}

}  // namespace quilbex::output
