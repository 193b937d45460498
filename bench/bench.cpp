// Times whole generation runs as a sysop's scheduler sees them: build/quilbex started
// without a terminal in a board directory, against the safe floor (quilbex_floor --safe,
// the least a program can do for the same ten files, durably, with the duties a run owes
// a board others write into), against the floor (the same without those duties), against
// `cat USERS.DAT > /dev/null` of the same file and against a read loop into a page-aligned
// buffer, interleaved, medians.
// Boards of 3,000, 32,768 and 1,000,000 users, in the early and the 562-byte layouts,
// lists of 10 and 255, five active bulletins each holding all five lists. Each round
// times the program and both floors twice, in turns: once after the bulletins on disk
// were overwritten with other bytes ("changed": every file is written anew), and once
// more right after, when the bulletins on disk are already the ones it writes ("same").
// Against the safe floor the figure is the median of the rounds' own ratios, so a drift
// of the machine's speed between rounds does not move it. Every run's bulletins, the
// floors' too, are checked each round against the digests of a known-good program.
//
//   quilbex_bench [ROUNDS]      rounds per board (QUILBEX_BENCH_ROUNDS, 15 by default)
//   QUILBEX_BENCH_SIZES=3000,32768   only these board sizes
//   QUILBEX_BENCH_PROGRAM=PATH       the program to time (quilbex beside the bench)
//
// The children run on the processors the bench may run on: `taskset -c 0,1 quilbex_bench`
// times a machine of two processors, `taskset -c 0` one of a single processor.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_writer.h"
#include "board/digest.h"
#include "config/config_record.h"
#include "history/history.h"
#include "history/snapshot.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 15;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kReadChunkBytes = 1 << 20;

struct BoardShape {
  const char* layout_name;
  const quilbex::host::BoardLayout* layout;
  std::uint32_t record_count;  // records in USERS.DAT, the template and the sysop included
  std::uint8_t list_length;
};

// SHA-256 of the ten bulletin files (BULL1.ANS, BULL1.MSG, ... BULL5.MSG, in that order)
// as a known-good program wrote them for each bench board.
struct KnownBulletins {
  const char* layout_name;
  std::uint32_t record_count;
  std::uint8_t list_length;
  const char* digest;
};

constexpr KnownBulletins kKnownBulletins[] = {
    // The board writer's demo users are the same in both layouts, and so are the bulletins.
    {"early", 3000, 10,
     "1c6b76d8550eb78f254c96617129f0372d3c13d325b511de02052b1cc9e49a49"},
    {"early", 3000, 255,
     "1a6fc8d44de21b4633962d2eb158093d6fdd4ec498e95431317c823dd078d35c"},
    {"early", 32768, 10,
     "a0a129b5ff214a5eec67c166b1a1c6c9bf9dde55a3035fbe55b0b990e483672f"},
    {"early", 32768, 255,
     "cb355d088e0f8be486fea19566ccfb095581d4a71d6d81d6bdc82857903d5982"},
    {"early", 1000000, 10,
     "4d2bfa02c624545c9fba30e57e347a7d1a64da543fa90fcfab9e59953d74cb04"},
    {"early", 1000000, 255,
     "c532fab558c1ec65ba24e49c09360dff7d7ccc976c6eb1e5c37297de5cdb520c"},
    {"562", 3000, 10,
     "1c6b76d8550eb78f254c96617129f0372d3c13d325b511de02052b1cc9e49a49"},
    {"562", 3000, 255,
     "1a6fc8d44de21b4633962d2eb158093d6fdd4ec498e95431317c823dd078d35c"},
    {"562", 32768, 10,
     "a0a129b5ff214a5eec67c166b1a1c6c9bf9dde55a3035fbe55b0b990e483672f"},
    {"562", 32768, 255,
     "cb355d088e0f8be486fea19566ccfb095581d4a71d6d81d6bdc82857903d5982"},
    {"562", 1000000, 10,
     "4d2bfa02c624545c9fba30e57e347a7d1a64da543fa90fcfab9e59953d74cb04"},
    {"562", 1000000, 255,
     "c532fab558c1ec65ba24e49c09360dff7d7ccc976c6eb1e5c37297de5cdb520c"},
};

const char* KnownDigest(const BoardShape& shape) {
  for (const KnownBulletins& known : kKnownBulletins) {
    if (std::strcmp(known.layout_name, shape.layout_name) == 0 &&
        known.record_count == shape.record_count && known.list_length == shape.list_length) {
      return known.digest;
    }
  }
  return "";
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of the rounds' own ratios, a[i] / b[i].
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
  return Median(ratios);
}

// A child's wall time; ok is false unless it exited with 0.
struct ChildRun {
  bool ok = false;
  double seconds = 0;
};

// Runs argv[0] (found on PATH when it has no slash) in `directory`, standard input and
// output on /dev/null, standard error into `error_path`.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& error_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, error_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ChildRun run;
  Clock::time_point start = Clock::now();
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return run;
  run.seconds = SecondsSince(start);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The peak resident memory of the program's own image, in KiB (0 when it cannot be
// traced). wait4's ru_maxrss would also carry whatever the bench itself held when it
// started the child, so the figure is read from the kernel at the child's exit stop.
long MeasurePeakKib(const std::vector<std::string>& argv, const std::string& directory) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    int null_in = ::open("/dev/null", O_RDONLY), null_out = ::open("/dev/null", O_WRONLY);
    ::dup2(null_in, 0);
    ::dup2(null_out, 1);
    ::dup2(null_out, 2);
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  long peak_kib = 0;
  int status = 0;
  bool options_set = false;
  while (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    int signal_number = WSTOPSIG(status);
    if (!options_set) {
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
      options_set = true;
      signal_number = 0;
    }
    if ((status >> 16) == PTRACE_EVENT_EXIT) {
      std::ifstream proc_status("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(proc_status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peak_kib = std::atol(line.c_str() + 6);
      }
    }
    if ((status >> 16) != 0) signal_number = 0;
    ::ptrace(PTRACE_CONT, pid, nullptr, signal_number);
  }
  return peak_kib;
}

// The plain read at its best: 1 MiB at a time into a buffer that starts on a page.
double TimeAlignedRead(const std::string& path) {
  static void* buffer = std::aligned_alloc(kPage, kReadChunkBytes);
  Clock::time_point start = Clock::now();
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  while (::read(fd, buffer, kReadChunkBytes) > 0) {
  }
  ::close(fd);
  return SecondsSince(start);
}

std::string BulletinPath(const quilbex::board::DemoBoard& board, int bulletin, const char* ext) {
  return board.bulletin_directory + "BULL" + std::to_string(bulletin) + ext;
}

// The digest of the ten bulletin files; "" when one is missing.
std::string DigestBulletins(const quilbex::board::DemoBoard& board) {
  quilbex::board::Sha256 digest;
  std::vector<char> chunk(1 << 16);
  for (int bulletin = 1; bulletin <= quilbex::config::kBulletinCount; ++bulletin) {
    for (const char* ext : {".ANS", ".MSG"}) {
      std::ifstream in(BulletinPath(board, bulletin, ext), std::ios::binary);
      if (!in) return "";
      while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        digest.Add(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
      }
    }
  }
  return digest.Finish();
}

// Other bytes in every bulletin file, so the next run has to write each one anew. They
// are synced, as last night's bulletins would be: a file whose write-back is still going
// on when a run renames over it costs the run that wait, which no nightly run has.
void StaleBulletins(const quilbex::board::DemoBoard& board) {
  constexpr std::string_view kStale = "stale\r\n";
  for (int bulletin = 1; bulletin <= quilbex::config::kBulletinCount; ++bulletin) {
    for (const char* ext : {".ANS", ".MSG"}) {
      const std::string path = BulletinPath(board, bulletin, ext);
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) continue;
      if (::write(fd, kStale.data(), kStale.size()) < 0 || ::fsync(fd) != 0) {
        std::fprintf(stderr, "quilbex_bench: cannot write %s\n", path.c_str());
      }
      ::close(fd);
    }
  }
}

bool WriteBenchConfig(const std::string& directory, std::uint8_t list_length) {
  quilbex::config::ConfigRecord config = quilbex::config::CreateDefaultConfig();
  config.HostConfigPath.Assign(quilbex::board::kDemoHostConfigPath);
  for (int n = 0; n < quilbex::config::kBulletinCount; ++n) {
    config.Active[n] = 1;
    config.FileName[n].Assign("BULL" + std::to_string(n + 1));
    config.Contents[n] = quilbex::config::kAllContents;
  }
  config.ListLength.fill(list_length);
  quilbex::config::ConfigRecordBytes bytes = quilbex::config::EncodeConfigRecord(config);
  std::ofstream out(directory + "/QUILBEX.CFG", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

struct Settings {
  int rounds = kDefaultRounds;
  std::vector<std::uint32_t> sizes = {3000, 32768, 1000000};
  std::string program;
  std::string floor;
};

// False, and says where to look, when a timed run failed.
bool Succeeded(const ChildRun& run, const std::string& program, const std::string& directory,
               const std::string& error_path) {
  if (run.ok) return true;
  std::fprintf(stderr, "quilbex_bench: %s failed in %s (see %s)\n", program.c_str(),
               directory.c_str(), error_path.c_str());
  return false;
}

// Every round must write the bulletins of round 0.
void CompareWithFirstRound(const quilbex::board::DemoBoard& board, int round, std::string& digest,
                           bool& same) {
  std::string written = DigestBulletins(board);
  if (round == 0) digest = written;
  same = same && written == digest;
}

// The medians of one side, the program or the floor.
struct SideTimes {
  std::vector<double> changed_s, same_s;
};

// One changed and one same run of `argv`, timed into `times` unless this is the warm-up;
// false when a run failed or its bulletins are not `digest` (set by the first run).
bool TimeSide(const std::vector<std::string>& argv, const std::string& directory,
              const quilbex::board::DemoBoard& board, bool counted, SideTimes& times,
              std::string& digest) {
  const std::string error_path = directory + "/quilbex.err";
  StaleBulletins(board);
  for (std::vector<double>* into : {&times.changed_s, &times.same_s}) {
    ChildRun run = RunChild(argv, directory, error_path);
    if (!Succeeded(run, argv[0], directory, error_path)) return false;
    std::string written = DigestBulletins(board);
    if (digest.empty()) digest = written;
    if (written != digest) {
      std::fprintf(stderr, "quilbex_bench: %s wrote other bulletins in %s\n", argv[0].c_str(),
                   directory.c_str());
      return false;
    }
    if (counted) into->push_back(run.seconds);
  }
  return true;
}

// One row of the table. False when a run failed or its bulletins are not the known ones.
bool MeasureShape(const Settings& settings, const std::string& directory,
                  const quilbex::board::DemoBoard& board, const BoardShape& shape) {
  if (!WriteBenchConfig(directory, shape.list_length)) {
    std::fprintf(stderr, "quilbex_bench: cannot write %s/QUILBEX.CFG\n", directory.c_str());
    return false;
  }
  const std::string error_path = directory + "/quilbex.err";
  const std::vector<std::string> program = {settings.program};
  const std::vector<std::string> floor = {settings.floor, directory + "/QUILBEX.CFG",
                                          board.user_file_path, shape.layout_name,
                                          board.bulletin_directory};
  // The safe floor names every file from the board directory it runs in.
  const std::vector<std::string> safe_floor = {
      settings.floor,    "--safe",
      "QUILBEX.CFG",     fs::relative(board.user_file_path, directory).string(),
      shape.layout_name, fs::relative(board.bulletin_directory, directory).string()};
  const std::vector<std::string> cat = {"cat", board.user_file_path};
  // Warm the file cache, so every side reads from memory.
  RunChild(cat, directory, error_path);
  SideTimes program_times, safe_times, floor_times;
  std::vector<double> cat_s, aligned_s;
  std::string digest;
  for (int round = 0; round <= settings.rounds; ++round) {
    // Round 0 warms the program's own pages and is not counted.
    const bool counted = round > 0;
    ChildRun plain = RunChild(cat, directory, error_path);
    double aligned = TimeAlignedRead(board.user_file_path);
    if (counted) {
      cat_s.push_back(plain.seconds);
      aligned_s.push_back(aligned);
    }
    // The three take turns at going first.
    const std::vector<std::string>* sides[] = {&program, &safe_floor, &floor};
    SideTimes* times[] = {&program_times, &safe_times, &floor_times};
    for (int turn = 0; turn < 3; ++turn) {
      const int side = (round + turn) % 3;
      if (!TimeSide(*sides[side], directory, board, counted, *times[side], digest)) return false;
    }
  }
  // Once more, traced, for the memory figure; the timed runs are not traced.
  StaleBulletins(board);
  long peak_kib = MeasurePeakKib(program, directory);
  const char* known = KnownDigest(shape);
  const char* verdict = *known == '\0' ? "unknown" : digest == known ? "same" : "DIFFERENT";
  const double changed = Median(program_times.changed_s), same = Median(program_times.same_s);
  const double floor_changed = Median(floor_times.changed_s);
  const double floor_same = Median(floor_times.same_s);
  const double safe_changed = Median(safe_times.changed_s);
  const double safe_same = Median(safe_times.same_s);
  const double per_safe_changed = MedianRatio(program_times.changed_s, safe_times.changed_s);
  const double per_safe_same = MedianRatio(program_times.same_s, safe_times.same_s);
  const double cat_median = Median(cat_s), aligned_median = Median(aligned_s);
  std::printf(
      "%-6s %8u %7.1f %4u  %8.2f %8.2f %6.2f %8.2f  %8.2f %8.2f %6.2f %8.2f  %7.2f %6.2f"
      " %8.2f %6.2f %8.2f  %s\n",
      shape.layout_name, shape.record_count,
      static_cast<double>(fs::file_size(board.user_file_path)) / 1e6, unsigned{shape.list_length},
      changed * 1e3, safe_changed * 1e3, per_safe_changed, floor_changed * 1e3, same * 1e3,
      safe_same * 1e3, per_safe_same, floor_same * 1e3, cat_median * 1e3, changed / cat_median,
      aligned_median * 1e3, changed / aligned_median, static_cast<double>(peak_kib) / 1024.0,
      verdict);
  if (*known == '\0' || digest != known) {
    std::printf("       bulletins digest %s\n", digest.c_str());
  }
  std::fflush(stdout);
  return *known == '\0' || digest == known;
}

// The settings of the period rows: bulletins 2 and 3 count the last 7 days and this
// month, two baselines read beside USERS.DAT; the others stay all time.
constexpr const char kPeriodToml[] =
    "[bulletin.2]\nperiod = \"7 days\"\n[bulletin.3]\nperiod = \"month\"\n";

// A snapshot of the demo board long ago, with half of every count: every user has a
// change to rank. Written record by record.
bool WriteBaselineSnapshot(const std::string& directory, std::uint32_t record_count) {
  namespace history = quilbex::history;
  fs::create_directories(directory + "/" + history::kHistoryDirectory);
  const history::Day day{std::chrono::year{2000} / std::chrono::January / 1};
  std::ofstream out(directory + "/" + history::kHistoryDirectory + "/" + history::SnapshotName(day),
                    std::ios::binary | std::ios::trunc);
  std::uint8_t header_bytes[history::kSnapshotHeaderSize];
  history::EncodeSnapshotHeader({record_count, 2000, 1, 1}, header_bytes);
  out.write(reinterpret_cast<const char*>(header_bytes), sizeof header_bytes);
  std::uint8_t record[history::kSnapshotRecordSize];
  for (std::uint32_t n = 0; n < record_count; ++n) {
    quilbex::board::BoardUser user = n < 2 ? quilbex::board::BoardUser{} : quilbex::board::DemoUser(n - 2);
    history::EncodeSnapshotRecord({user.upload_k / 2, user.download_k / 2, user.posts / 2,
                                   user.calls / 2, history::NameHash(user.name)},
                                  record);
    out.write(reinterpret_cast<const char*>(record), sizeof record);
  }
  out.close();
  return !out.fail();
}

// Every snapshot but the baseline, so that each period run writes its snapshot anew, as
// a nightly run does, and does not find the bytes of the round before.
void RemoveTodaysSnapshot(const std::string& directory) {
  const fs::path history = fs::path(directory) / quilbex::history::kHistoryDirectory;
  const std::string baseline = quilbex::history::SnapshotName(
      quilbex::history::Day{std::chrono::year{2000} / std::chrono::January / 1});
  for (const fs::directory_entry& entry : fs::directory_iterator(history)) {
    if (entry.path().filename() != baseline) fs::remove(entry.path());
  }
  ::sync();
}

// A row of period lists: the same board run without and with quilbex.toml, in turns,
// and the ratio of the medians. The period bulletins must come out alike every round.
bool MeasurePeriodShape(const Settings& settings, const std::string& directory,
                        const quilbex::board::DemoBoard& board, const BoardShape& shape,
                        std::vector<double>& ratios) {
  if (!WriteBenchConfig(directory, shape.list_length) ||
      !WriteBaselineSnapshot(directory, shape.record_count)) {
    std::fprintf(stderr, "quilbex_bench: cannot set up the period board in %s\n", directory.c_str());
    return false;
  }
  const std::string error_path = directory + "/quilbex.err";
  const std::string toml_path = directory + "/quilbex.toml";
  const std::vector<std::string> program = {settings.program};
  std::vector<double> plain_s, period_s;
  std::string digest;
  bool same = true;
  ::sync();
  for (int round = 0; round <= settings.rounds; ++round) {
    fs::remove(toml_path);
    StaleBulletins(board);
    ChildRun plain = RunChild(program, directory, error_path);
    { std::ofstream(toml_path) << kPeriodToml; }
    StaleBulletins(board);
    RemoveTodaysSnapshot(directory);
    ChildRun period = RunChild(program, directory, error_path);
    if (!Succeeded(plain, settings.program, directory, error_path) ||
        !Succeeded(period, settings.program, directory, error_path)) {
      return false;
    }
    CompareWithFirstRound(board, round, digest, same);
    if (round == 0) continue;
    plain_s.push_back(plain.seconds);
    period_s.push_back(period.seconds);
  }
  StaleBulletins(board);
  RemoveTodaysSnapshot(directory);
  const long peak_kib = MeasurePeakKib(program, directory);
  fs::remove(toml_path);
  fs::remove_all(directory + "/" + quilbex::history::kHistoryDirectory);
  const double plain_median = Median(plain_s), period_median = Median(period_s);
  ratios.push_back(period_median / plain_median);
  // In the columns of the changed run: with quilbex.toml, without, their ratio.
  std::printf(
      "%-6s %8u %7.1f %4u  %8.2f %8.2f %6.2f %8s  %8s %8s %6s %8s  %7s %6s %8s %6s %8.2f  %s"
      "  (period lists: quilbex ms with quilbex.toml, without, ratio)\n",
      shape.layout_name, shape.record_count,
      static_cast<double>(fs::file_size(board.user_file_path)) / 1e6, unsigned{shape.list_length},
      period_median * 1e3, plain_median * 1e3, period_median / plain_median, "", "", "", "", "", "",
      "", "", "", static_cast<double>(peak_kib) / 1024.0, same ? "same" : "VARY");
  std::fflush(stdout);
  return same;
}

std::vector<double> period_ratios;

bool MeasureBoard(const Settings& settings, const std::string& root, const char* layout_name,
                  const quilbex::host::BoardLayout& layout, std::uint32_t record_count) {
  const std::string directory =
      root + "/board-" + layout_name + "-" + std::to_string(record_count);
  quilbex::board::DemoBoard board;
  std::string error;
  if (!quilbex::board::WriteDemoBoard(directory, record_count - 2, board, error, layout)) {
    std::fprintf(stderr, "quilbex_bench: %s\n", error.c_str());
    return false;
  }
  // The new board's writeback would slow whichever side runs while it goes on.
  ::sync();
  ::setenv("QUILBEX_DRIVE_C", directory.c_str(), 1);
  bool ok = true;
  for (std::uint8_t list_length : {std::uint8_t{10}, std::uint8_t{255}}) {
    ok = MeasureShape(settings, directory, board, {layout_name, &layout, record_count, list_length}) && ok;
  }
  // Period lists on the boards the timing goal names, in the early layout.
  if (std::strcmp(layout_name, "early") == 0 && record_count >= 32768) {
    ok = MeasurePeriodShape(settings, directory, board, {layout_name, &layout, record_count, 10},
                            period_ratios) && ok;
  }
  fs::remove_all(directory);
  return ok;
}

Settings ReadSettings(int argc, char** argv) {
  Settings settings;
  const char* rounds = argc > 1 ? argv[1] : std::getenv("QUILBEX_BENCH_ROUNDS");
  if (rounds != nullptr && std::atoi(rounds) > 0) settings.rounds = std::atoi(rounds);
  if (const char* sizes = std::getenv("QUILBEX_BENCH_SIZES"); sizes != nullptr && *sizes != '\0') {
    settings.sizes.clear();
    for (const char* p = sizes; *p != '\0';) {
      char* end = nullptr;
      unsigned long size = std::strtoul(p, &end, 10);
      if (size >= 3) settings.sizes.push_back(static_cast<std::uint32_t>(size));
      p = *end == ',' ? end + 1 : end + std::strlen(end);
    }
  }
  const char* program = std::getenv("QUILBEX_BENCH_PROGRAM");
  settings.program = program != nullptr && *program != '\0'
                         ? fs::absolute(program).string()
                         : (fs::absolute(argv[0]).parent_path() / "quilbex").string();
  settings.floor = (fs::absolute(argv[0]).parent_path() / "quilbex_floor").string();
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings = ReadSettings(argc, argv);
  std::string pattern = (fs::temp_directory_path() / "quilbex-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("quilbex_bench: mkdtemp");
    return 1;
  }
  const std::string root = pattern;
  std::printf(
      "%s: the whole process, no terminal, five bulletins each with lists A to E;\n"
      "medians of %d interleaved rounds, warm cache, in ms; safe: the safe floor, floor:\n"
      "the floor without a safe run's duties; x safe = the median of each round's\n"
      "quilbex / safe floor;\n"
      "changed: other bulletins on disk before the run; same: the run's own already there;\n"
      "the ratios beside cat and the aligned read are of the changed run\n",
      settings.program.c_str(), settings.rounds);
  std::printf("%-6s %8s %7s %4s  %8s %8s %6s %8s  %8s %8s %6s %8s  %7s %6s %8s %6s %8s  %s\n",
              "layout", "records", "MB", "N", "changed", "safe", "x safe", "floor", "same", "safe",
              "x safe", "floor", "cat", "ratio", "aligned", "ratio", "peak MiB", "bulletins");
  bool ok = true;
  for (std::uint32_t record_count : settings.sizes) {
    ok = MeasureBoard(settings, root, "early", quilbex::host::kEarlyLayout, record_count) && ok;
    ok = MeasureBoard(settings, root, "562", quilbex::host::kRenegade119Layout, record_count) && ok;
  }
  fs::remove_all(root);
  rusage own{};
  getrusage(RUSAGE_SELF, &own);
  if (!period_ratios.empty()) {
    std::printf("period rows: bulletins 2 and 3 count 7 days and this month from a snapshot "
                "read beside USERS.DAT, and today's snapshot is written anew (synced) as each "
                "night; with / without quilbex.toml:");
    for (double ratio : period_ratios) std::printf(" %.2f", ratio);
    std::printf(" (at most 1.3 asked)\n");
  }
  std::printf("peak MiB: the program's own peak resident memory (VmHWM at its exit); "
              "the bench's own: %.2f MiB\n",
              static_cast<double>(own.ru_maxrss) / 1024.0);
  return ok ? 0 : 1;
}
