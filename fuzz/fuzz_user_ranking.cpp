// Fuzz target: any USERS.DAT of any generation ranks into tables that hold exactly the top
// N users of each list in the tie order, with values read inside their own records.
//
// Input: byte 0 picks the layout (its low bits) and how the rest is read (bit 7), bytes 1
// to 5 are the list lengths of A to E. With bit 7 set the rest is the user file as it is;
// otherwise every 18 bytes are one user (name length, status, upload K, download K,
// calls, posts, little-endian), written as a record of the layout, and what is left over
// trails as a partial record: so small inputs already make boards of many users.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "board/board_writer.h"
#include "config/config_record.h"
#include "files/files.h"
#include "fuzz_directory.h"
#include "host/board_layout.h"
#include "host/user_file.h"
#include "host/user_record.h"
#include "lists/ranking.h"
#include "output/list_text.h"
#include "support/user_records.h"

namespace {

using namespace quilbex;

void Check(bool holds) {
  if (!holds) std::abort();
}

// p / q as the ranking must see it, compared without the code under test.
struct Fraction {
  __int128 p, q;
};
bool Higher(const Fraction& a, const Fraction& b) { return a.p * b.q > b.p * a.q; }

Fraction ExpectedValue(int k, const host::UserRecord& user) {
  switch (k) {
    case 1: return {user.UploadK, 1};
    case 2: return {user.DownloadK, 1};
    case 3: return {user.Posts, 1};
    case 4: return {user.Calls, 1};
    default:
      if (user.Posts > 0 && user.Calls > 0) return {user.Posts, user.Calls};
      return {0, 1};
  }
}

// Hundredths rounded half up, worked out another way than the list writer does.
std::string ExpectedRatioText(std::int64_t p, std::int64_t q) {
  std::int64_t hundredths = p * 100 / q + ((p * 100 % q) * 2 >= q ? 1 : 0);
  std::string cents = std::to_string(hundredths % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  return std::to_string(hundredths / 100) + "." + cents;
}

constexpr std::size_t kCompactUserBytes = 18;

std::string ExpandCompactUsers(const host::BoardLayout& layout, const std::uint8_t* data,
                               std::size_t size) {
  std::string file;
  std::size_t at = 0;
  for (; at + kCompactUserBytes <= size; at += kCompactUserBytes) {
    const std::uint8_t* user = data + at;
    board::BoardUser written;
    written.name.assign(user[0], 'N');
    written.status = user[1];
    written.upload_k = base::ReadLe32(user, 2);
    written.download_k = base::ReadLe32(user, 6);
    written.calls = base::ReadLe32(user, 10);
    written.posts = base::ReadLe32(user, 14);
    file += board::EncodeUserRecord(written, layout);
  }
  file.append(reinterpret_cast<const char*>(data + at), size - at);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const host::BoardLayout& layout = host::kBoardLayouts[data[0] % host::kBoardLayouts.size()];
  config::ConfigRecord config = config::CreateDefaultConfig();
  for (int k = 0; k < config::kSubBulletinCount; ++k) config.ListLength[k] = data[1 + k];
  const std::string file_bytes =
      (data[0] & 0x80) != 0 ? std::string(reinterpret_cast<const char*>(data + 6), size - 6)
                            : ExpandCompactUsers(layout, data + 6, size - 6);
  const std::string& directory = fuzzing::FuzzDirectory();
  Check(fuzzing::WriteFuzzFile(directory + host::kUserFileName, file_bytes));

  host::HostDirectories directories;
  directories.Layout = &layout;
  directories.DataDirectory.Assign(directory);
  host::UserFile file;
  const Result<void> opened = file.Open(directories);
  // A file of not even one whole record is refused: it would rank nobody every night.
  if (file_bytes.size() < layout.UserRecordSize) {
    Check(!opened.has_value());
    return 0;
  }
  Check(opened.has_value());
  Check(file.RecordCount() == file_bytes.size() / layout.UserRecordSize);
  Result<lists::RankTables> ranked = lists::RankUsers(file, config);
  Check(ranked.has_value());
  const lists::RankTables& tables = *ranked;

  // Every rankable user, each record decoded from a copy of exactly its own size so a
  // read outside the record is caught.
  struct Candidate {
    std::uint32_t record_number;
    host::UserRecord user;
  };
  std::vector<Candidate> candidates;
  for (std::uint32_t n = host::kFirstRankedRecord; n < file.RecordCount(); ++n) {
    std::vector<std::uint8_t> record(file_bytes.begin() + std::size_t{n} * layout.UserRecordSize,
                                     file_bytes.begin() + std::size_t{n + 1} * layout.UserRecordSize);
    host::UserRecord user = testing::DecodeUserRecord(layout, record.data());
    Check(user.Name.size() <= 255);
    if (!user.IsDeleted()) candidates.push_back({n, user});
  }

  for (int k = 1; k <= config::kSubBulletinCount; ++k) {
    // The top N by value, highest first, equal values in file order; nothing at 0 or below.
    std::vector<Candidate> expected;
    for (const Candidate& c : candidates) {
      if (Higher(ExpectedValue(k, c.user), {0, 1})) expected.push_back(c);
    }
    std::stable_sort(expected.begin(), expected.end(), [k](const Candidate& a, const Candidate& b) {
      return Higher(ExpectedValue(k, a.user), ExpectedValue(k, b.user));
    });
    int n = config.ListLength[k - 1];
    if (expected.size() > static_cast<std::size_t>(n)) expected.resize(static_cast<std::size_t>(n));

    const lists::RankTable& table = tables[static_cast<std::size_t>(k - 1)];
    for (int rank = 1; rank <= lists::kMaxListLength; ++rank) {
      const lists::RankEntry& entry = table.Rank(rank);
      if (static_cast<std::size_t>(rank) > expected.size()) {
        Check(entry.IsEmpty());
        continue;
      }
      const Candidate& want = expected[static_cast<std::size_t>(rank - 1)];
      Check(entry.record_number == want.record_number);
      Fraction value = ExpectedValue(k, want.user);
      Check(entry.value.numerator * value.q == entry.value.denominator * value.p);
      Check(table.Name(rank) == want.user.Name);
      if (k == 5) {
        std::string text;
        output::WriteRankValue(text, k, entry.value);
        Check(text == ExpectedRatioText(want.user.Posts, want.user.Calls));
      }
    }
  }
  return 0;
}
