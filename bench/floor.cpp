// The floor of a generation run: the least a program can do to write the same ten
// bulletin files durably, timed beside quilbex by the bench. It reads QUILBEX.CFG, ranks
// USERS.DAT in one pass (a few threads, each taking the next block of records, as many
// as the processors it may run on and at most 8), takes each listed name as its user
// enters a table, composes each list once as .ANS text and as .MSG text, and writes each
// bulletin from those pieces with one writev: a file whose bytes are already on disk is
// left, the others go to a temporary name, are synced (all at once) and renamed over the
// old file. No DOS names, no host record, no locks, no messages: the bench hands it the
// paths. Names are taken as the bench's boards hold them (no control characters, short
// enough for one line). C library calls only (the program's header styles and colour
// codes are its one borrowing, as data), linked statically: no loader at start.
//
// With --safe it is the safe floor: the same work with the duties a run owes a board that
// others can write into, and nothing else. Every name is opened from the held board
// directory (the current one) by openat2 without links, inputs without blocking and only
// when regular; a flock'd .quilbex.lock is held in the board and the bulletin directory;
// the bulletin names are matched without regard to case in one read of the bulletin
// directory; an old bulletin is opened O_NOFOLLOW|O_NONBLOCK, refused unless regular, and
// compared; a temporary is created O_EXCL|O_NOFOLLOW with the old file's owner and mode,
// synced and renamed, and the bulletin directory is synced after its last rename. The
// paths are then relative to the board directory.
//
//   quilbex_floor [--safe] QUILBEX.CFG USERS.DAT early|562 BULLETIN-DIRECTORY/
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

// The program's own tables of the ten header styles and the ANSI colour codes, data only.
#include "output/color_sequence.h"
#include "output/header_box.h"

namespace {

// List index k has one meaning everywhere: 0 upload, 1 download, 2 posts, 3 calls, 4 posts per
// call. Rank fills its values in that order, and ComposeList picks the number format by it.
constexpr int kLists = 5;
constexpr int kBulletins = 5;
constexpr int kMaxRanks = 255;
// The config fields end exactly here: the five list lengths sit at 256 to 260.
constexpr std::size_t kConfigBytes = 261;
// Rounded down to whole records: 83 of 1567 bytes (130,061 bytes) or 233 of 562 bytes (130,946
// bytes).
constexpr std::size_t kBlockBytes = 128 << 10;
// Records 0 and 1 are never ranked, which also leaves record number 0 free to mark an empty rank.
constexpr std::uint32_t kFirstRecord = 2;
constexpr std::uint32_t kMinBlocksPerThread = 32;
constexpr unsigned kMaxThreads = 8;

// Byte offsets inside one user record; the length-prefixed name is at offset 0 in both layouts.
struct Layout {
  std::size_t record_size, upload, download, calls, posts, status;
  bool wide_counts;  // signed 32-bit calls and posts, else unsigned 16-bit
};
constexpr Layout kEarly = {1567, 409, 413, 427, 429, 373, false};
constexpr Layout k562 = {562, 490, 494, 498, 502, 560, true};

[[noreturn]] void Fail(const char* what, const char* name) {
  fprintf(stderr, "quilbex_floor: %s %s\n", what, name);
  exit(1);
}

// A fraction kept exact, so that posts per call ranks without rounding. The denominator must stay
// positive, or the cross-multiplication in Below would turn the order round.
struct Value {
  std::int64_t numerator = 0, denominator = 1;
};
bool Below(const Value& a, const Value& b) {
  // 1/3 is below 2/5 because 1 * 5 < 2 * 3. Both factors come from 32-bit counts, so the products
  // fit in 64 bits.
  return a.numerator * b.denominator < b.numerator * a.denominator;
}

// Names stay put in the table and entries refer to them by slot, so shifting ranks moves small
// entries and not 256-byte names.
struct Entry {
  Value value;
  std::uint32_t record = 0;  // 0: an empty rank
  std::uint8_t slot = 0;     // where the table keeps the user's name
};

// Ranks 1..N at [0]..[N-1], highest value first, ties by record number.
struct Table {
  Entry entries[kMaxRanks];
  std::uint8_t names[kMaxRanks][256];  // length byte, then the name
};

// Gives every rank its own name slot. Offer relies on no two entries sharing one. The names are
// left unset, since they are read only for entries with a nonzero record.
void ClearTable(Table& table) {
  for (int i = 0; i < kMaxRanks; ++i) table.entries[i] = Entry{{}, 0, static_cast<std::uint8_t>(i)};
}

// Keeps the best n by insertion. An empty rank holds 0/1, so a user whose value is zero or
// negative never enters. Records must be offered in rising order: an equal value goes below those
// already there, or is refused when the table is full, which gives ties to the lower record
// number.
void Offer(Table& table, int n, Value value, std::uint32_t record, const std::uint8_t* user) {
  if (n == 0 || !Below(table.entries[n - 1].value, value)) return;
  int low = 0, high = n - 1;  // the first rank whose value is below the newcomer's
  while (low < high) {
    int middle = (low + high) / 2;
    if (Below(table.entries[middle].value, value)) high = middle; else low = middle + 1;
  }
  // The entry that drops off the end gives its name slot to the newcomer. With n = 10 and low = 3,
  // ranks [3] to [8] move to [4] to [9] and the old [9] is overwritten.
  std::uint8_t slot = table.entries[n - 1].slot;
  memmove(&table.entries[low + 1], &table.entries[low], sizeof(Entry) * static_cast<std::size_t>(n - 1 - low));
  table.entries[low] = Entry{value, record, slot};
  memcpy(table.names[slot], user, std::size_t{user[0]} + 1);
}

// A strict order in which empty ranks come last; two empty entries are not before each other.
bool RanksBefore(const Entry& a, const Entry& b) {
  if (b.record == 0) return a.record != 0;
  if (a.record == 0) return false;
  if (Below(b.value, a.value)) return true;
  if (Below(a.value, b.value)) return false;
  return a.record < b.record;
}

// `into` takes the best n of both tables; `scratch` is overwritten.
void Merge(Table& into, const Table& from, int n, Table& scratch) {
  // Fresh slots equal to the rank, so each name below can be copied to names[rank].
  ClearTable(scratch);
  int a = 0, b = 0;
  for (int rank = 0; rank < n; ++rank) {
    // a + b equals rank here, so neither index passes n - 1. Ties across the two tables are
    // settled by record number, which makes the result the same whichever thread took which block.
    const Entry& left = into.entries[a];
    const Entry& right = from.entries[b];
    if (left.record == 0 && right.record == 0) break;
    const bool take_right = RanksBefore(right, left);
    const Table& source = take_right ? from : into;
    const Entry& entry = take_right ? right : left;
    scratch.entries[rank].value = entry.value;
    scratch.entries[rank].record = entry.record;
    memcpy(scratch.names[rank], source.names[entry.slot], std::size_t{source.names[entry.slot][0]} + 1);
    ++(take_right ? b : a);
  }
  // A plain copy is enough because entries hold slot numbers, not pointers into their own table.
  memcpy(&into, &scratch, sizeof(Table));
}

// Built byte by byte, as fields may lie at odd offsets such as 409.
std::int32_t Le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                   std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}
std::int32_t Count(const Layout& layout, const std::uint8_t* p) {
  return layout.wide_counts ? Le32(p) : static_cast<std::int32_t>(p[0] | p[1] << 8);
}

struct Job {
  int fd;
  Layout layout;
  std::uint32_t records;      // whole records in the file
  std::uint32_t per_block;
  int lengths[kLists];
  // The one field that changes while the workers run; the rest is set before the first thread
  // starts.
  std::atomic<std::uint32_t> next_block{0};
};

// Each worker ranks into tables of its own, so no lock is needed. main reads `failed` and the
// tables only after the joins.
struct Worker {
  Job* job;
  Table* tables;  // kLists of them
  bool failed = false;
};

void* Rank(void* argument) {
  Worker& worker = *static_cast<Worker*>(argument);
  Job& job = *worker.job;
  const std::size_t record_size = job.layout.record_size;
  // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 130,061 becomes
  // 131,072.
  auto* block = static_cast<std::uint8_t*>(aligned_alloc(4096, (job.per_block * record_size + 4095) / 4096 * 4096));
  if (block == nullptr) {
    worker.failed = true;
    return nullptr;
  }
  for (;;) {
    // fetch_add hands each block to one worker, and the numbers a worker gets only rise, as Offer
    // needs. In the early layout block 0 starts at record 2 and block 1 at record 85. The product
    // is 64-bit so that it cannot wrap before the test against `records`.
    std::uint64_t first = kFirstRecord + std::uint64_t{job.next_block.fetch_add(1)} * job.per_block;
    if (first >= job.records) break;
    std::uint32_t count = static_cast<std::uint32_t>(first + job.per_block > job.records ? job.records - first : job.per_block);
    std::size_t want = count * record_size, got = 0;
    while (got < want) {
      // pread carries its own offset, so the threads can share one descriptor. An end of file here
      // means fewer bytes than fstat reported, and counts as a failure.
      ssize_t n = pread(job.fd, block + got, want - got, static_cast<off_t>(first * record_size + got));
      if (n <= 0) {
        worker.failed = true;
        free(block);
        return nullptr;
      }
      got += static_cast<std::size_t>(n);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* user = block + i * record_size;
      if ((user[job.layout.status] & 0x02) != 0) continue;  // deleted
      const std::int32_t calls = Count(job.layout, user + job.layout.calls);
      const std::int32_t posts = Count(job.layout, user + job.layout.posts);
      // The ratio is formed only when both counts are positive, which keeps the denominator above
      // zero; otherwise 0/1 keeps the user off that list.
      const Value values[kLists] = {
          {Le32(user + job.layout.upload), 1},
          {Le32(user + job.layout.download), 1},
          {posts, 1},
          {calls, 1},
          calls > 0 && posts > 0 ? Value{posts, calls} : Value{0, 1},
      };
      const std::uint32_t record = static_cast<std::uint32_t>(first + i);
      for (int k = 0; k < kLists; ++k) Offer(worker.tables[k], job.lengths[k], values[k], record, user);
    }
  }
  free(block);
  return nullptr;
}

// Small boards are not worth more threads. 32,766 ranked records make 395 blocks in the early
// layout, enough for 12 threads and so capped at 8, but 141 blocks in the 562 layout, enough for
// 4. If the affinity call fails, one processor is assumed.
unsigned ThreadCount(std::uint32_t blocks) {
  cpu_set_t set;
  unsigned cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set)) : 1;
  unsigned threads = cpus < kMaxThreads ? cpus : kMaxThreads;
  if (threads > blocks / kMinBlocksPerThread) threads = blocks / kMinBlocksPerThread;
  return threads == 0 ? 1 : threads;
}

// Text that only grows; a failed allocation ends the run.
struct Text {
  char* bytes = nullptr;
  std::size_t size = 0, capacity = 0;

  // Doubling keeps the number of reallocations low. The buffer may move, so callers remember
  // positions as offsets, not pointers.
  void Reserve(std::size_t more) {
    if (size + more <= capacity) return;
    capacity = (size + more) * 2;
    bytes = static_cast<char*>(realloc(bytes, capacity));
    if (bytes == nullptr) Fail("out of memory", "");
  }
  void Put(char c) { Reserve(1); bytes[size++] = c; }
  void Put(const void* data, std::size_t n) { Reserve(n); memcpy(bytes + size, data, n); size += n; }
  void Put(const char* s) { Put(s, strlen(s)); }
  void Repeat(char c, std::size_t n) { Reserve(n); memset(bytes + size, c, n); size += n; }
  void Number(std::uint64_t n) {
    // Filled from the end; a 64-bit number has at most 20 digits. The do loop makes 0 print as one
    // digit.
    char digits[24];
    int i = 24;
    do { digits[--i] = static_cast<char>('0' + n % 10); n /= 10; } while (n != 0);
    Put(digits + i, static_cast<std::size_t>(24 - i));
  }
};

// Bits 0 to 2 pick the foreground, bit 3 bright, bits 4 to 6 the background and bit 7 blink. 0x9E
// gives bright, blink, foreground entry 6 and background entry 1. The leading 0 in the other case
// resets what an earlier colour switched on.
void Color(Text& text, std::uint8_t attribute) {
  text.Put("\x1b[");
  text.Put((attribute & 0x08) != 0 ? '1' : '0');
  text.Put(';');
  if ((attribute & 0x80) != 0) text.Put("5;");
  text.Number(quilbex::output::AnsiColorMap[attribute & 7]);
  text.Put(';');
  text.Number(quilbex::output::AnsiColorMap[(attribute >> 4) & 7] + 10u);
  text.Put('m');
}

// One glyph run of the header box in both forms.
void Piece(Text& ans, Text& msg, const quilbex::output::HeaderStyle& style, int position,
           std::size_t count = 1) {
  Color(ans, style.Attributes[static_cast<std::size_t>(position)]);
  ans.Repeat(static_cast<char>(style.Glyphs[static_cast<std::size_t>(position)]), count);
  msg.Repeat(static_cast<char>(style.Glyphs[static_cast<std::size_t>(position)]), count);
}

void EndLine(Text& ans, Text& msg) {
  ans.Put("\r\n");
  msg.Put("\r\n");
}

// Names and titles have one byte more than their longest text; main starts from a zeroed Config,
// so they end in a null byte.
struct Config {
  std::uint8_t colors[4], style, active[kBulletins], contents[kBulletins], lengths[kLists];
  char file_names[kBulletins][9];
  char titles[kLists][31];
};

void ComposeList(const Config& config, int k, const Table& table, Text& ans, Text& msg) {
  const quilbex::output::HeaderStyle& style =
      quilbex::output::HeaderStyles[config.style >= 1 && config.style <= 10 ? config.style - 1u : 0u];
  const char* title = config.titles[k];
  // The top and bottom edges span the title plus the glyphs at positions 4 and 5 on either side of
  // it.
  const std::size_t edge = strlen(title) + 2;
  Piece(ans, msg, style, 0);
  Piece(ans, msg, style, 1, edge);
  Piece(ans, msg, style, 2);
  EndLine(ans, msg);
  Piece(ans, msg, style, 3);
  Piece(ans, msg, style, 4);
  Color(ans, style.Attributes[10]);
  ans.Put(title);
  msg.Put(title);
  Piece(ans, msg, style, 5);
  Piece(ans, msg, style, 6);
  EndLine(ans, msg);
  Piece(ans, msg, style, 7);
  Piece(ans, msg, style, 8, edge);
  Piece(ans, msg, style, 9);
  // The box ends in a bare line feed and then CR LF. The bench checks these bytes against the
  // program's digest, so they must not be tidied.
  ans.Put('\n');
  msg.Put('\n');
  EndLine(ans, msg);
  for (int rank = 1; rank <= config.lengths[k]; ++rank) {
    const Entry& entry = table.entries[rank - 1];
    // An empty rank still prints, with the value 0 from its cleared entry. Stored names have no
    // null byte at the end, hence the separate size.
    const char* name = entry.record == 0 ? "<Nobody>" : reinterpret_cast<const char*>(table.names[entry.slot] + 1);
    const std::size_t name_size = entry.record == 0 ? 8 : table.names[entry.slot][0];
    const std::size_t msg_start = msg.size;
    Color(ans, config.colors[0]);
    if (rank < 10) msg.Put(' ');
    msg.Number(static_cast<std::uint64_t>(rank));
    msg.Put(". ");
    // The number is composed once, in the .MSG text, and copied from there; the value below is
    // done the same way.
    ans.Put(msg.bytes + msg_start, msg.size - msg_start);
    Color(ans, config.colors[1]);
    ans.Put(name, name_size);
    msg.Put(name, name_size);
    Color(ans, config.colors[2]);
    // Dots fill up to 40 columns: a name of 12 gets 28. The test keeps the unsigned subtraction
    // from wrapping.
    if (name_size < 40) {
      ans.Repeat('.', 40 - name_size);
      msg.Repeat('.', 40 - name_size);
    }
    Color(ans, config.colors[3]);
    const std::size_t value_start = msg.size;
    msg.Put(' ');
    if (k == 4) {
      // Rounds to the nearest hundredth, halves up, in integers: 2 posts in 3 calls give (400 + 3)
      // / 6 = 67, printed 0.67; 1 in 8 gives 208 / 16 = 13, printed 0.13.
      const std::int64_t hundredths = (200 * entry.value.numerator + entry.value.denominator) / (2 * entry.value.denominator);
      msg.Number(static_cast<std::uint64_t>(hundredths / 100));
      msg.Put('.');
      msg.Put(static_cast<char>('0' + hundredths % 100 / 10));
      msg.Put(static_cast<char>('0' + hundredths % 10));
    } else {
      msg.Number(static_cast<std::uint64_t>(entry.value.numerator));
      if (k < 2) msg.Put('K');
    }
    ans.Put(msg.bytes + value_start, msg.size - value_start);
    EndLine(ans, msg);
  }
  ans.Put("\x1b[0m\r\n");
  msg.Put("\r\n");
}

struct Output {
  char name[16];  // --safe: the bulletin's name in its directory
  char path[4096];
  char temporary[4096];
  int fd = -1;
};

// Whether the file open at `fd`, of `size` bytes, holds exactly the pieces.
bool HoldsPieces(int fd, const iovec* pieces, int count, std::size_t size) {
  char* old = static_cast<char*>(malloc(size + 1));
  bool same = old != nullptr && read(fd, old, size + 1) == static_cast<ssize_t>(size);
  for (std::size_t at = 0, i = 0; same && i < static_cast<std::size_t>(count); at += pieces[i].iov_len, ++i) {
    same = memcmp(old + at, pieces[i].iov_base, pieces[i].iov_len) == 0;
  }
  free(old);
  return same;
}

bool SameAsOnDisk(const char* path, const iovec* pieces, int count, std::size_t size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == size &&
              HoldsPieces(fd, pieces, count, size);
  close(fd);
  return same;
}

// The safe floor's duties, each as the least that does it.

// One name below `directory`, no link on the way: the kernel walks it in one call.
int OpenBeneath(int directory, const char* name, std::uint64_t flags) {
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  return static_cast<int>(syscall(SYS_openat2, directory, name, &how, sizeof how));
}

// An input: regular, or refused without having blocked on it.
int OpenInput(int board, const char* name, struct stat& info) {
  int fd = OpenBeneath(board, name, O_RDONLY | O_NONBLOCK);
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) Fail("cannot open", name);
  return fd;
}

void LockDirectory(int directory, const char* name) {
  int fd = openat(directory, ".quilbex.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0 || flock(fd, LOCK_EX) != 0) Fail("cannot lock", name);
}

bool SameLetters(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    const char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Each wanted name becomes the entry the bulletin directory holds for it, whatever its
// case, from one read of the directory; a name it does not hold stays as written.
void MatchNames(int directory, char (*names)[16], int count) {
  int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot read", "the bulletin directory");
  alignas(8) static char entries[32768];
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      for (int i = 0; i < count; ++i) {
        if (strlen(entry->d_name) < 16 && SameLetters(entry->d_name, names[i])) strcpy(names[i], entry->d_name);
      }
      at += entry->d_reclen;
    }
  }
  close(fd);
}

struct OldFile {
  bool exists = false;
  struct stat info;
};

// The old bulletin, never through a link and never blocking: a name that is not a
// regular file is refused; `same` when its bytes are the new ones.
bool SafeSameAsOnDisk(int directory, const char* name, const iovec* pieces, int count,
                      std::size_t size, OldFile& old) {
  int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) Fail("cannot open", name);
    return false;
  }
  if (fstat(fd, &old.info) != 0 || !S_ISREG(old.info.st_mode)) Fail("not a regular file:", name);
  old.exists = true;
  bool same = static_cast<std::size_t>(old.info.st_size) == size && HoldsPieces(fd, pieces, count, size);
  close(fd);
  return same;
}

// A new temporary, never an existing name, given the old file's owner and mode.
int CreateTemporary(int directory, const char* name, const OldFile& old, mode_t mask, uid_t user,
                    gid_t group) {
  const mode_t mode = old.exists ? old.info.st_mode & 07777 : 0644;
  int fd = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) Fail("cannot create", name);
  if (!old.exists) return fd;
  if ((old.info.st_uid != user || old.info.st_gid != group) &&
      fchown(fd, old.info.st_uid, old.info.st_gid) != 0) {
    Fail("cannot keep the owner of", name);
  }
  if ((mode & mask) != 0 && fchmod(fd, mode) != 0) Fail("cannot keep the mode of", name);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const bool safe = argc == 6 && strcmp(argv[1], "--safe") == 0;
  if (safe) {
    --argc;
    ++argv;
  }
  if (argc != 5) {
    fprintf(stderr, "usage: quilbex_floor [--safe] QUILBEX.CFG USERS.DAT early|562 BULLETIN-DIRECTORY/\n");
    return 2;
  }
  int board = -1;
  struct stat info;
  if (safe) {
    board = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (board < 0) Fail("cannot open", ".");
    LockDirectory(board, ".");
  }
  std::uint8_t record[kConfigBytes];
  int config_fd = safe ? OpenInput(board, argv[1], info) : open(argv[1], O_RDONLY | O_CLOEXEC);
  if (config_fd < 0 || read(config_fd, record, kConfigBytes) != static_cast<ssize_t>(kConfigBytes)) Fail("cannot read", argv[1]);
  close(config_fd);
  Config config{};
  memcpy(config.colors, record + 41, 4);
  config.style = record[45];
  for (int i = 0; i < kBulletins; ++i) {
    config.active[i] = record[46 + i];
    const std::uint8_t* name = record + 51 + 9 * i;
    memcpy(config.file_names[i], name + 1, name[0] < 8 ? name[0] : 8);
    config.contents[i] = record[96 + i];
  }
  for (int k = 0; k < kLists; ++k) {
    const std::uint8_t* title = record + 101 + 31 * k;
    memcpy(config.titles[k], title + 1, title[0] < 30 ? title[0] : 30);
    config.lengths[k] = record[256 + k];
  }

  Job job;
  job.layout = strcmp(argv[3], "562") == 0 ? k562 : kEarly;
  job.fd = safe ? OpenInput(board, argv[2], info) : open(argv[2], O_RDONLY | O_CLOEXEC);
  if (job.fd < 0 || fstat(job.fd, &info) != 0) Fail("cannot open", argv[2]);
  job.records = static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size) / job.layout.record_size);
  job.per_block = static_cast<std::uint32_t>(kBlockBytes / job.layout.record_size);
  for (int k = 0; k < kLists; ++k) job.lengths[k] = config.lengths[k];
  const std::uint32_t ranked = job.records > kFirstRecord ? job.records - kFirstRecord : 0;
  const unsigned threads = ThreadCount((ranked + job.per_block - 1) / job.per_block);

  Worker workers[kMaxThreads];
  pthread_t ids[kMaxThreads];
  for (unsigned t = 0; t < threads; ++t) {
    workers[t].job = &job;
    workers[t].tables = static_cast<Table*>(malloc(sizeof(Table) * kLists));
    if (workers[t].tables == nullptr) Fail("out of memory", "");
    for (int k = 0; k < kLists; ++k) ClearTable(workers[t].tables[k]);
  }
  for (unsigned t = 1; t < threads; ++t) {
    if (pthread_create(&ids[t], nullptr, Rank, &workers[t]) != 0) Fail("cannot start a thread", "");
  }
  Rank(&workers[0]);
  for (unsigned t = 1; t < threads; ++t) pthread_join(ids[t], nullptr);
  for (unsigned t = 0; t < threads; ++t) {
    if (workers[t].failed) Fail("cannot read", argv[2]);
  }
  Table* tables = workers[0].tables;
  if (threads > 1) {
    Table* scratch = static_cast<Table*>(malloc(sizeof(Table)));
    if (scratch == nullptr) Fail("out of memory", "");
    for (unsigned t = 1; t < threads; ++t) {
      for (int k = 0; k < kLists; ++k) Merge(tables[k], workers[t].tables[k], job.lengths[k], *scratch);
    }
  }

  Text ans[kLists], msg[kLists];
  for (int k = 0; k < kLists; ++k) ComposeList(config, k, tables[k], ans[k], msg[k]);

  int bulletins = -1;
  const uid_t user = geteuid();
  const gid_t group = getegid();
  mode_t mask = 0;
  if (safe) {
    bulletins = OpenBeneath(board, argv[4], O_RDONLY | O_DIRECTORY);
    if (bulletins < 0) Fail("cannot open", argv[4]);
    LockDirectory(bulletins, argv[4]);
    mask = umask(0);
    umask(mask);
  }
  // The files in the order they are written, .ANS then .MSG of each active bulletin.
  Output outputs[2 * kBulletins];
  int forms[2 * kBulletins], of_bulletin[2 * kBulletins], file_count = 0;
  for (int b = 0; b < kBulletins; ++b) {
    if (config.active[b] == 0 || config.file_names[b][0] == '\0') continue;
    for (int form = 0; form < 2; ++form) {
      snprintf(outputs[file_count].name, sizeof outputs[file_count].name, "%s%s", config.file_names[b],
               form == 0 ? ".ANS" : ".MSG");
      forms[file_count] = form;
      of_bulletin[file_count++] = b;
    }
  }
  char names[2 * kBulletins][16];
  for (int i = 0; i < file_count; ++i) memcpy(names[i], outputs[i].name, sizeof names[i]);
  if (safe) MatchNames(bulletins, names, file_count);

  static char clear[] = "\x1b[2J", mark[] = "@7", line_end[] = "\r\n";
  int output_count = 0;
  for (int file = 0; file < file_count; ++file) {
    const int b = of_bulletin[file], form = forms[file];
    iovec pieces[1 + kLists];
    int count = 0;
    std::size_t size = 0;
    pieces[count++] = form == 0 ? iovec{clear, 4} : iovec{mark, 2};
    for (int k = 0; k < kLists; ++k) {
      if ((config.contents[b] & (2 << k)) == 0) continue;
      const Text& text = form == 0 ? ans[k] : msg[k];
      pieces[count++] = iovec{text.bytes, text.size};
    }
    if (form == 1 && count == 1) pieces[count++] = iovec{line_end, 2};
    for (int i = 0; i < count; ++i) size += pieces[i].iov_len;
    Output& out = outputs[output_count];
    if (safe) {
      memcpy(out.name, names[file], sizeof out.name);
      OldFile old;
      if (SafeSameAsOnDisk(bulletins, out.name, pieces, count, size, old)) continue;
      snprintf(out.temporary, sizeof out.temporary, ".floor-%d-%d.tmp", static_cast<int>(getpid()), output_count);
      out.fd = CreateTemporary(bulletins, out.temporary, old, mask, user, group);
    } else {
      snprintf(out.path, sizeof out.path, "%s%s", argv[4], names[file]);
      if (SameAsOnDisk(out.path, pieces, count, size)) continue;
      snprintf(out.temporary, sizeof out.temporary, "%s.floor-%d-%d.tmp", argv[4], static_cast<int>(getpid()), output_count);
      out.fd = open(out.temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (out.fd < 0 || writev(out.fd, pieces, count) != static_cast<ssize_t>(size)) Fail("cannot write", out.temporary);
    ++output_count;
  }
  // Every file's bytes reach the disk before any is renamed; the syncs overlap.
  for (int i = 0; i < output_count; ++i) sync_file_range(outputs[i].fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  for (int i = 0; i < output_count; ++i) {
    if (fsync(outputs[i].fd) != 0) Fail("cannot sync", outputs[i].temporary);
  }
  for (int i = 0; i < output_count; ++i) {
    const int renamed = safe ? renameat(bulletins, outputs[i].temporary, bulletins, outputs[i].name)
                             : rename(outputs[i].temporary, outputs[i].path);
    if (renamed != 0) Fail("cannot rename", outputs[i].temporary);
    close(outputs[i].fd);
  }
  // The renames themselves reach the disk.
  if (safe && output_count > 0 && fsync(bulletins) != 0) Fail("cannot sync", argv[4]);
  return 0;
}
