// Times the generation stages (host record, the five lists, the bulletins) against one
// plain sequential read of the same USERS.DAT, for a board of 32768 users and one of a
// million, and prints the ratio and the peak memory. The plain read is timed in 1 MiB
// chunks and also in the list builds' own block size, since on some machines reads of a
// power-of-two size out of the page cache are several times slower than others.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board_writer.h"
#include "config/config_record.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "lists/list_files.h"
#include "output/bulletin_composer.h"
#include "output/bulletin_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepetitions = 5;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long PeakMemoryKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

constexpr std::size_t kMebibyte = 1 << 20;
// The block the list builds read: whole records, just under 1 MiB.
const std::size_t kRecordBlockBytes =
    std::size_t{quilbex::host::UserFileReader::RecordsPerBlock(quilbex::host::kEarlyLayout)} *
    quilbex::host::kEarlyLayout.UserRecordSize;

// One plain read of the whole file, `chunk_bytes` at a time. Returns the bytes read.
std::uint64_t ReadPlainly(const std::string& path, std::size_t chunk_bytes = kMebibyte) {
  static std::vector<char> buffer(std::max(kMebibyte, kRecordBlockBytes));
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::uint64_t total = 0;
  ssize_t got = 0;
  while ((got = ::read(fd, buffer.data(), chunk_bytes)) > 0) total += static_cast<std::uint64_t>(got);
  ::close(fd);
  return total;
}

quilbex::config::ConfigRecord BenchConfig() {
  quilbex::config::ConfigRecord config = quilbex::config::CreateDefaultConfig();
  config.HostConfigPath.Assign(quilbex::board::kDemoHostConfigPath);
  for (int n = 0; n < quilbex::config::kBulletinCount; ++n) {
    config.Active[n] = 1;
    config.FileName[n].Assign("BULL" + std::to_string(n + 1));
    config.Contents[n] = quilbex::config::kAllContents;
  }
  return config;
}

bool RunGenerationStages(const quilbex::config::ConfigRecord& config) {
  quilbex::host::HostDirectories directories;
  quilbex::console::Outcome outcome = quilbex::host::ReadHostConfig(config, directories);
  if (outcome) outcome = quilbex::lists::BuildLists(config, directories);
  if (outcome) outcome = quilbex::output::WriteBulletins(config, directories);
  quilbex::lists::EraseListFiles();
  if (!outcome) std::fprintf(stderr, "quilbex_bench: %s\n", outcome.message.c_str());
  return outcome.ok;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool MeasureBoard(const std::string& root, std::uint32_t record_count, std::uint8_t list_length) {
  const std::string directory = root + "/board-" + std::to_string(record_count);
  quilbex::board::DemoBoard board;
  std::string error;
  if (!quilbex::board::WriteDemoBoard(directory, record_count - 2, board, error)) {
    std::fprintf(stderr, "quilbex_bench: %s\n", error.c_str());
    return false;
  }
  ::setenv("QUILBEX_DRIVE_C", directory.c_str(), 1);
  std::filesystem::current_path(directory);
  quilbex::config::ConfigRecord config = BenchConfig();
  config.ListLength.fill(list_length);

  // The new board's writeback would slow whichever side runs while it goes on.
  ::sync();
  // Warm the file cache, so both sides read from memory.
  std::uint64_t size_bytes = ReadPlainly(board.user_file_path);
  if (!RunGenerationStages(config)) return false;

  std::vector<double> read_s, block_read_s, generation_s;
  for (int i = 0; i < kRepetitions; ++i) {
    Clock::time_point start = Clock::now();
    ReadPlainly(board.user_file_path);
    read_s.push_back(SecondsSince(start));
    start = Clock::now();
    ReadPlainly(board.user_file_path, kRecordBlockBytes);
    block_read_s.push_back(SecondsSince(start));
    start = Clock::now();
    if (!RunGenerationStages(config)) return false;
    generation_s.push_back(SecondsSince(start));
  }
  double read_median = Median(read_s), block_read_median = Median(block_read_s);
  double generation_median = Median(generation_s);
  std::printf("%9u users  %6.1f MB  N=%3u  generation %8.2f ms  plain read (1 MiB) %8.2f ms  "
              "ratio %5.2f  |  plain read (%zu B) %8.2f ms  ratio %5.2f  |  peak memory %5.1f MiB\n",
              record_count, static_cast<double>(size_bytes) / 1e6, unsigned{list_length},
              generation_median * 1e3, read_median * 1e3, generation_median / read_median,
              kRecordBlockBytes, block_read_median * 1e3, generation_median / block_read_median,
              static_cast<double>(PeakMemoryKib()) / 1024.0);
  std::fflush(stdout);
  std::filesystem::current_path(root);
  std::filesystem::remove_all(directory);
  return true;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quilbex-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("quilbex_bench: mkdtemp");
    return 1;
  }
  const std::string root = pattern;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::printf("generation = ReadHostConfig + BuildLists + WriteBulletins (five bulletins, each "
              "with lists A to E); medians of %d runs, warm cache\n",
              kRepetitions);
  bool ok = true;
  for (std::uint32_t record_count : {32768u, 1000000u}) {
    for (std::uint8_t list_length : {std::uint8_t{10}, std::uint8_t{255}}) {
      if (ok) ok = MeasureBoard(root, record_count, list_length);
    }
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(root);
  return ok ? 0 : 1;
}
