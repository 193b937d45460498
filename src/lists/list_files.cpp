// The five temporary list files of a generation run.
#include "lists/list_files.h"

#include <set>

#include "console/dos_path.h"
#include "console/files.h"
#include "output/color_sequence.h"
#include "output/header_box.h"

namespace quilbex::lists {

namespace {

// Turns ranked users into the five coloured list files. BuildLists drives a run: it opens the user
// file, has the users ranked, reads back the names of those listed, and only then writes the files
// one by one. Each file is composed in memory as one string, line by line, before it is written.
// Tables carry record numbers, so ListedNames joins a rank to its name. Sub-bulletins count from
// 1, so every array lookup subtracts 1.
constexpr std::size_t kRatioSubBulletin = 5;

bool ShowsKilobytes(int sub_bulletin) { return sub_bulletin == 1 || sub_bulletin == 2; }

}  // namespace

// The denominator must not be zero, for both branches divide by it. The ratio is worked in whole
// numbers: 1/8 is 12.5 hundredths, (200 + 8) / 16 gives 13, and "0.13" is written. The two digits
// are appended separately, so 5 hundredths come out as "05".
void WriteRankValue(std::string& out, int sub_bulletin, const RankValue& value) {
  if (sub_bulletin == static_cast<int>(kRatioSubBulletin)) {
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
                   int sub_bulletin, const RankEntry& entry, std::string_view name) {
  output::WriteColorSequence(out, config.RankColor);
  // Two columns for ranks 1 to 99; from rank 100 on the line stands one column further right.
  if (rank < 10) out += ' ';
  out += std::to_string(rank);
  out += ". ";
  output::WriteColorSequence(out, config.NameColor);
  out += name;
  // The colour of the dots is written even when the name leaves no room for them.
  output::WriteColorSequence(out, config.PointColor);
  // The test also keeps the unsigned subtraction from wrapping. "<Nobody>" has 8 characters and
  // gets 32 dots; a name above 40 is not cut and pushes the value to the right.
  if (name.size() < kNameFieldWidth) out.append(kNameFieldWidth - name.size(), '.');
  output::WriteColorSequence(out, config.ScoreColor);
  out += ' ';
  WriteRankValue(out, sub_bulletin, entry.value);
  out += "\r\n";
}

console::Outcome ReadListedNames(host::UserFile& file, const RankTables& tables,
                                 ListedNames& names) {
  names.clear();
  // In record order, so the read-back runs forward through the file.
  std::set<std::uint32_t> listed;
  // The set drops repeats: a user on three lists is read once. If a read fails, names keeps what
  // was gathered before it.
  for (const RankTable& table : tables) {
    for (const RankEntry& entry : table.entries) {
      if (!entry.IsEmpty()) listed.insert(entry.record_number);
    }
  }
  for (std::uint32_t record_number : listed) {
    host::UserRecord user;
    if (console::Outcome read = file.ReadRecord(record_number, user); !read) return read;
    names.emplace(record_number, std::move(user.Name));
  }
  return console::Outcome::Success();
}

std::string ComposeList(const config::ConfigRecord& config, int sub_bulletin,
                        const RankTable& table, const ListedNames& names) {
  std::string out;
  output::WriteHeaderBox(out, config, sub_bulletin);
  int list_length = config.ListLength[static_cast<std::size_t>(sub_bulletin - 1)];
  for (int rank = 1; rank <= list_length; ++rank) {
    // Rank gives an empty entry for a rank past the end of the table, so the list always has
    // ListLength lines.
    const RankEntry& entry = table.Rank(rank);
    std::string_view name = kNobodyName;
    if (!entry.IsEmpty()) {
      auto found = names.find(entry.record_number);
      if (found != names.end()) name = found->second;
    }
    WriteListLine(out, config, rank, sub_bulletin, entry, name);
  }
  // Resets the colours, so the last score colour does not run on into whatever is shown next.
  out += "\x1b[0m";
  return out;
}

console::Outcome BuildList(const config::ConfigRecord& config, int sub_bulletin,
                           const RankTable& table, const ListedNames& names) {
  const char* name = kListFileNames[static_cast<std::size_t>(sub_bulletin - 1)];
  console::ResolvedPath resolved = console::ResolveDosPath(name);
  console::FileResult written =
      console::WriteFile(resolved.path, ComposeList(config, sub_bulletin, table, names));
  if (!written) {
    return console::Outcome::Failure("Cannot write the list file " + std::string(name) + " (" +
                                     resolved.path + "): " + written.reason);
  }
  return console::Outcome::Success();
}

console::Outcome BuildLists(const config::ConfigRecord& config,
                            const host::HostDirectories& directories) {
  host::UserFile file;
  if (console::Outcome opened = file.Open(directories); !opened) return opened;
  RankTables tables;
  if (console::Outcome ranked = RankUsers(file, config, tables); !ranked) return ranked;
  ListedNames names;
  if (console::Outcome read = ReadListedNames(file, tables, names); !read) return read;
  // The first failed write ends the run; lists written before it stay on disk.
  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    console::Outcome built = BuildList(config, k, tables[static_cast<std::size_t>(k - 1)], names);
    if (!built) return built;
  }
  return console::Outcome::Success();
}

void EraseListFiles() {
  // No result is looked at, so the loop goes on to the next name.
  for (const char* name : kListFileNames) {
    console::EraseFile(console::ResolveDosPath(name).path);
  }
}

}  // namespace quilbex::lists
