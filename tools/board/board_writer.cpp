// Writes host configuration records and USERS.DAT files.
#include "board/board_writer.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "base/bytes.h"
#include "history/history.h"
#include "history/snapshot.h"
#include "host/host_config.h"
#include "host/user_record.h"

namespace quilbex::board {

namespace {

// Turns board settings and users into binary records, with field offsets taken from a BoardLayout,
// and writes them to disk. Strings go through PutCountedString, which stores a length byte and
// then the text. EncodeUserRecord is where a user becomes file bytes, for both EncodeUserFile and
// UserFileWriter, and both put the template and the sysop ahead of the other users. WriteDemoBoard
// makes the directories first, then the host file, then streams users drawn by DemoUser. A
// UserFileWriter needs Open, then Append, then Close, whose result covers the whole file.
void PutCountedString(std::string& record, std::size_t offset, std::string_view text,
                      std::size_t capacity) {
  // Longer text is cut without notice, and as callers pass at most 255, the length fits in its
  // byte. A path of 8 characters gives the byte 8 and then the text; the rest of the field keeps
  // what it held.
  std::size_t length = std::min(text.size(), capacity);
  record[offset] = static_cast<char>(length);
  // Puts in as many bytes as it takes out, so a field lying inside the record leaves its size and
  // the later offsets unchanged.
  record.replace(offset + 1, length, text.substr(0, length));
}

// A small, fixed generator: the same board on every machine and compiler.
std::uint64_t SplitMix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

class DemoRandom {
 public:
  explicit DemoRandom(std::uint64_t start) : state_(start) {}
  std::uint32_t Below(std::uint32_t bound) {
    // The result becomes the next state, so adding, removing or moving a draw changes those after
    // it.
    state_ = SplitMix64(state_);
    // The bound must not be zero; a bound of 4 gives 0 to 3.
    return static_cast<std::uint32_t>(state_ % bound);
  }

 private:
  std::uint64_t state_;
};

// The size is spelt out, so a list shortened without changing it would end in null pointers, which
// DemoHandle cannot turn into strings. Changing the size also changes which names are drawn.
constexpr std::array<const char*, 32> kHandleFronts = {
    "DARK",   "NIGHT",  "CYBER",  "ACID",    "NEON",   "PHANTOM", "SILICON", "CHROME",
    "SHADOW", "STEEL",  "MIDNIGHT", "ZERO",  "TURBO",  "ELECTRIC", "CRIMSON", "FROST",
    "GHOST",  "IRON",   "LASER",  "MEGA",    "PIXEL",  "QUANTUM", "ROGUE",   "STATIC",
    "THUNDER", "VIPER", "WIZARD", "BINARY",  "COSMIC", "DIGITAL", "FUZZY",   "HYPER",
};

constexpr std::array<const char*, 32> kHandleBacks = {
    "RIDER",  "LORD",   "WOLF",   "HACKER", "BLADE",  "KNIGHT", "MASTER", "DRAGON",
    "RAVEN",  "STORM",  "SURFER", "PUNK",   "MAGE",   "PILOT",  "DEMON",  "FALCON",
    "JESTER", "NOMAD",  "PIRATE", "SAGE",   "TIGER",  "VANDAL", "WARLOCK", "ZAPPER",
    "BYTE",   "CODER",  "DUDE",   "FREAK",  "GURU",   "MONK",   "RONIN",  "SCRIBE",
};

constexpr std::array<const char*, 24> kRealFirstNames = {
    "JOHN",  "MIKE", "DAVE",  "STEVE", "CHRIS", "MARK",  "PAUL",  "KEVIN",
    "SUSAN", "LISA", "KAREN", "AMY",   "TOM",   "BRIAN", "JASON", "ERIC",
    "SCOTT", "GARY", "LINDA", "JULIE", "PETE",  "RICK",  "DOUG",  "TINA",
};

constexpr std::array<const char*, 16> kRealLastNames = {
    "SMITH", "JONES", "MILLER", "DAVIS",  "WILSON", "MOORE", "TAYLOR", "CLARK",
    "HALL",  "YOUNG", "KING",   "WRIGHT", "HILL",   "GREEN", "BAKER",  "NELSON",
};

// The longest handle these tables can give is 16 characters, such as MIDNIGHT WARLOCK, so demo
// names stay within the 36-byte name field.
std::string DemoHandle(DemoRandom& random) {
  switch (random.Below(4)) {
    case 0:  // a real name, as many callers gave
      return std::string(kRealFirstNames[random.Below(kRealFirstNames.size())]) + " " +
             kRealLastNames[random.Below(kRealLastNames.size())];
    case 1:
      return std::string(kHandleFronts[random.Below(kHandleFronts.size())]) + " " +
             kHandleBacks[random.Below(kHandleBacks.size())];
    case 2:
      return std::string(kHandleFronts[random.Below(kHandleFronts.size())]) +
             kHandleBacks[random.Below(kHandleBacks.size())];
    default:
      return std::string(kHandleBacks[random.Below(kHandleBacks.size())]) + " " +
             std::to_string(random.Below(2000));
  }
}

// Most callers do little, a few do a lot.
std::uint32_t Skewed(DemoRandom& random, std::uint32_t top) {
  std::uint32_t a = random.Below(top + 1);
  std::uint32_t b = random.Below(top + 1);
  std::uint32_t c = random.Below(top + 1);
  // Scaling one draw by two others pulls results towards zero. With top 400 and three draws of
  // 200, 200 * 200 / 401 is 99 and 99 * 200 / 401 is 49. The product needs 64 bits, since 900000 *
  // 900000 overflows 32.
  return static_cast<std::uint32_t>(std::uint64_t{a} * b / (top + 1) * c / (top + 1));
}

}  // namespace

BoardUser NewUserTemplate() { return {"USERNAME", 0, 0, 0, 0, 0}; }

// Values follow the member order of BoardUser, so 11 is the number of calls; reordering the
// members would move it to another field.
BoardUser Sysop() { return {"RENEGADE SYSOP", 0, 0, 11, 0, 0}; }

std::string EncodeHostConfigRecord(std::string_view data_directory,
                                   std::string_view bulletin_directory,
                                   const host::BoardLayout& layout, std::size_t size_bytes) {
  // A size_bytes below the layout's own size has no effect, so the record can grow but not shrink;
  // the added bytes are zero.
  std::string record(std::max(layout.HostConfigRecordSize, size_bytes), '\0');
  // Where the data path itself starts at offset 0, the question would share its bytes, so it is
  // left out.
  if (layout.DataPathOffset != 0) {
    PutCountedString(record, 0, "What was your favorite pet's name?", 70);
  }
  PutCountedString(record, layout.DataPathOffset, data_directory, 40);
  PutCountedString(record, layout.MiscPathOffset, bulletin_directory, 40);
  return record;
}

std::string EncodeUserRecord(const BoardUser& user, const host::BoardLayout& layout) {
  std::string record(layout.UserRecordSize, '\0');
  // Goes in before the numbers: if an overlong name runs into a field written below, that field's
  // own value wins.
  PutCountedString(record, host::kNameOffset, user.name, 255);
  auto* bytes = reinterpret_cast<std::uint8_t*>(record.data());
  bytes[layout.StatusOffset] = user.status;
  base::WriteLe32(bytes, layout.UploadKOffset, user.upload_k);
  base::WriteLe32(bytes, layout.DownloadKOffset, user.download_k);
  if (layout.Counts == host::CountWidth::kSigned32) {
    base::WriteLe32(bytes, layout.CallsOffset, user.calls);
    base::WriteLe32(bytes, layout.PostsOffset, user.posts);
  } else {
    // Keeps the value modulo 65536: 70000 calls are stored as 4464.
    base::WriteLe16(bytes, layout.CallsOffset, static_cast<std::uint16_t>(user.calls));
    base::WriteLe16(bytes, layout.PostsOffset, static_cast<std::uint16_t>(user.posts));
  }
  return record;
}

// Open and Append of UserFileWriter produce the same sequence piece by piece, so a change to the
// leading records belongs in both.
std::string EncodeUserFile(const std::vector<BoardUser>& users, const host::BoardLayout& layout) {
  std::string file = EncodeUserRecord(NewUserTemplate(), layout) + EncodeUserRecord(Sysop(), layout);
  for (const BoardUser& user : users) file += EncodeUserRecord(user, layout);
  return file;
}

bool UserFileWriter::Open(const std::string& path, const host::BoardLayout& layout) {
  // Only the address is kept, so the layout must outlive the writer's last Append.
  layout_ = &layout;
  out_.open(path, std::ios::binary | std::ios::trunc);
  Append(NewUserTemplate());
  Append(Sysop());
  // If the file did not open, the two writes above did nothing and the stream still reports the
  // failure here.
  return static_cast<bool>(out_);
}

// Reports nothing itself; a failed write leaves its mark on the stream until Close reads it.
void UserFileWriter::Append(const BoardUser& user) {
  std::string record = EncodeUserRecord(user, *layout_);
  out_.write(record.data(), static_cast<std::streamsize>(record.size()));
}

bool UserFileWriter::Close() {
  // Closing flushes buffered bytes, so a full disk may show up only now. The result must be read
  // after this, not before.
  out_.close();
  return !out_.fail();
}

bool WriteHostConfigFile(const std::string& path, std::string_view data_directory,
                         std::string_view bulletin_directory, const host::BoardLayout& layout,
                         std::size_t size_bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string record = EncodeHostConfigRecord(data_directory, bulletin_directory, layout, size_bytes);
  out.write(record.data(), static_cast<std::streamsize>(record.size()));
  // One check after closing covers a failed open, write or flush alike.
  out.close();
  return !out.fail();
}

bool WriteUserFile(const std::string& path, const std::vector<BoardUser>& users,
                   const host::BoardLayout& layout) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string file = EncodeUserFile(users, layout);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  return !out.fail();
}

BoardUser DemoUser(std::uint32_t index) {
  // Each index starts its own generator, so a user does not depend on those made before. Widening
  // before adding 1 keeps the start from being zero, even for the largest index.
  DemoRandom random(0x51AB0A4Dull * (std::uint64_t{index} + 1));
  BoardUser user;
  user.name = DemoHandle(random);
  // One draw shapes several fields so that they agree: below 30 there are no posts, below 40 no
  // uploads, and from 90 up the calls may run into the thousands.
  std::uint32_t activity = random.Below(100);
  // Adding 1 gives everyone at least one call. The total stays below 6001, so 16-bit layouts store
  // it uncut.
  user.calls = static_cast<std::int32_t>(1 + Skewed(random, activity < 90 ? 400 : 6000));
  // Lurkers never post; a few posters post more often than they call.
  user.posts = activity < 30 ? 0
                             : static_cast<std::int32_t>(Skewed(random, user.calls * 2u) % 65536);
  user.upload_k = activity < 40 ? 0 : static_cast<std::int32_t>(Skewed(random, 250000));
  user.download_k = static_cast<std::int32_t>(Skewed(random, 900000));
  // A single draw decides both outcomes, so no demo user is deleted and locked out at once.
  std::uint32_t fate = random.Below(100);
  if (fate < 2) user.status = kDeleted;
  else if (fate == 2) user.status = kLockedOut;
  return user;
}

bool WriteDemoBoard(const std::string& directory, std::uint32_t user_count, DemoBoard& board,
                    std::string& error, const host::BoardLayout& layout) {
  namespace fs = std::filesystem;
  std::error_code failed;
  // Output streams do not create directories, so these come first. Existing ones are no error, and
  // the error code form reports failure without throwing.
  fs::create_directories(fs::path(directory) / "DATA", failed);
  if (!failed) fs::create_directories(fs::path(directory) / "BULLETIN", failed);
  if (failed) {
    error = "cannot create the board's directories in " + directory + ": " + failed.message();
    return false;
  }
  board.host_config_path = (fs::path(directory) / "RENEGADE.DAT").string();
  board.user_file_path = (fs::path(directory) / "DATA" / "USERS.DAT").string();
  board.bulletin_directory = (fs::path(directory) / "BULLETIN").string() + "/";
  board.user_count = user_count;
  // The record gets the drive C paths, while the file itself goes to the real path below the
  // directory.
  if (!WriteHostConfigFile(board.host_config_path, kDemoDataDirectory, kDemoBulletinDirectory,
                           layout)) {
    error = "cannot write " + board.host_config_path;
    return false;
  }
  UserFileWriter users;
  if (!users.Open(board.user_file_path, layout)) {
    error = "cannot create " + board.user_file_path;
    return false;
  }
  // Users are made and written one at a time, so memory use does not grow with user_count. User i
  // lands in record i + 2.
  for (std::uint32_t i = 0; i < user_count; ++i) users.Append(DemoUser(i));
  if (!users.Close()) {
    error = "cannot write " + board.user_file_path;
    return false;
  }
  return true;
}

std::string EncodeSnapshot(std::chrono::sys_days day, const std::vector<BoardUser>& users) {
  std::vector<BoardUser> all = {NewUserTemplate(), Sysop()};
  all.insert(all.end(), users.begin(), users.end());
  // The count includes the template and the sysop: 3 users give 5 records. The loop below writes
  // in place, so the returned bytes must already have room for them all.
  std::string bytes = history::NewSnapshotBytes(day, static_cast<std::uint32_t>(all.size()));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const BoardUser& user = all[i];
    // The name goes in as a hash and the status is not passed on, so a deleted user still takes up
    // a slot and positions match the user file.
    history::EncodeSnapshotRecord(
        {user.upload_k, user.download_k, user.posts, user.calls, history::NameHash(user.name)},
        reinterpret_cast<std::uint8_t*>(bytes.data()) + history::kSnapshotHeaderSize +
            i * history::kSnapshotRecordSize);
  }
  return bytes;
}

}  // namespace quilbex::board
