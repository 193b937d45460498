// make_board DIR [USERS] [--config] [--cp437 SEED]: writes a demo Renegade board into DIR,
// and with --config a QUILBEX.CFG in DIR that makes all five bulletins from it. With
// --cp437 the board's directory and bulletin names hold code page 437 bytes of 128 and
// above, chosen from SEED.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "board/board_writer.h"
#include "board/cp437_board.h"
#include "config/config_record.h"

namespace {

constexpr std::uint32_t kDefaultUserCount = 300;

void PrintUsage() {
  std::cerr << "usage: make_board DIR [USERS] [--config] [--cp437 SEED]\n"
               "  writes DIR/RENEGADE.DAT, DIR/DATA/USERS.DAT (USERS demo users, "
            << kDefaultUserCount
            << " by default) and DIR/BULLETIN/;\n"
               "  --config also writes DIR/QUILBEX.CFG with all five bulletins active.\n"
               "  The board's files name drive C: set QUILBEX_DRIVE_C=DIR before running quilbex.\n"
               "  --cp437 SEED writes a board below DIR whose directory and bulletin names hold\n"
               "  code page 437 bytes of 128 and above (the directories spelt in UTF-8), and its\n"
               "  QUILBEX.CFG in DIR.\n";
}

// Five bulletins, each with other sub-bulletins, so the demo shows every list.
quilbex::config::ConfigRecord DemoConfig() {
  using quilbex::config::ContentsBit;
  // Fields not set below keep their defaults.
  quilbex::config::ConfigRecord config = quilbex::config::CreateDefaultConfig();
  config.HostConfigPath.Assign(quilbex::board::kDemoHostConfigPath);
  config.HeaderStyleNumber = 2;
  const char* names[] = {"TOPFILES", "TOPPOSTS", "TOPCALLS", "TOPALL", "TOPRATIO"};
  // Entry n goes with names[n]. Combining bits with | gives an int, hence the casts back to a
  // byte.
  const std::uint8_t contents[] = {
      static_cast<std::uint8_t>(ContentsBit(1) | ContentsBit(2)),
      static_cast<std::uint8_t>(ContentsBit(3) | ContentsBit(5)),
      ContentsBit(4),
      quilbex::config::kAllContents,
      ContentsBit(5),
  };
  // Both arrays above have five entries, so kBulletinCount must not grow past five without adding
  // to them.
  for (int n = 0; n < quilbex::config::kBulletinCount; ++n) {
    config.Active[n] = 1;
    config.FileName[n].Assign(names[n]);
    config.Contents[n] = contents[n];
  }
  config.ListLength = {10, 10, 15, 20, 10};
  return config;
}

// Replaces any file already at `path`. A failed open also ends in false, since the stream then
// stays in its failed state and the write does nothing.
bool WriteConfig(const std::string& path, const quilbex::config::ConfigRecord& config) {
  quilbex::config::ConfigRecordBytes bytes = quilbex::config::EncodeConfigRecord(config);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check has to come after it: a full disk may show up only
  // now.
  out.close();
  return !out.fail();
}

}  // namespace

// Options may stand anywhere among the arguments, as the remaining words are collected first and
// read by position afterwards: DIR, then USERS. The exit code is 0 on success or for help, and 1
// for bad arguments or a failed write.
int main(int argc, char** argv) {
  std::vector<std::string> words;
  bool with_config = false;
  const char* cp437_seed = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--config") {
      with_config = true;
    } else if (word == "--cp437" && i + 1 < argc) {
      // Stepping past the seed here keeps it from being taken for USERS: in "DIR --cp437 7" the
      // user count stays at its default.
      cp437_seed = argv[++i];
    } else if (word == "-h" || word == "--help") {
      PrintUsage();
      return 0;
    } else {
      words.push_back(word);
    }
  }
  if (words.empty() || words.size() > 2) {
    PrintUsage();
    return 1;
  }
  std::uint32_t user_count = kDefaultUserCount;
  if (words.size() == 2) {
    char* end = nullptr;
    unsigned long parsed = std::strtoul(words[1].c_str(), &end, 10);
    // The three tests refuse text without a leading number, trailing characters as in "12x", and
    // counts that are too large. An overflowing number comes back as the largest unsigned long,
    // which is above the limit too. The limit fits in 32 bits and leaves room for the two fixed
    // records added in the message below.
    if (end == words[1].c_str() || *end != '\0' || parsed > 4000000000ul) {
      std::cerr << "make_board: USERS must be a number of users, not '" << words[1] << "'\n";
      return 1;
    }
    user_count = static_cast<std::uint32_t>(parsed);
  }

  const std::string& directory = words[0];
  // This branch ends the program itself, so a board made from a seed gets none of the demo board's
  // files.
  if (cp437_seed != nullptr) {
    quilbex::board::Cp437Board named;
    std::string error;
    const auto seed = static_cast<std::uint32_t>(std::strtoul(cp437_seed, nullptr, 10));
    if (!quilbex::board::WriteCp437Board(directory, seed, user_count, named, error)) {
      std::cerr << "make_board: " << error << "\n";
      return 1;
    }
    // Bulletin contents, list lengths and header style stay those of the demo; only the host path
    // and the file names are replaced by the drawn ones.
    quilbex::config::ConfigRecord config = DemoConfig();
    config.HostConfigPath.Assign(named.host_config_path);
    for (int n = 0; n < quilbex::config::kBulletinCount; ++n) {
      config.FileName[n].Assign(named.bulletin_names[n]);
    }
    // Written with or without --config, because the drawn bulletin names are stored in no other
    // file of the board.
    if (!WriteConfig(directory + "/QUILBEX.CFG", config)) {
      std::cerr << "make_board: cannot write " << directory << "/QUILBEX.CFG\n";
      return 1;
    }
    return 0;
  }
  quilbex::board::DemoBoard board;
  std::string error;
  if (!quilbex::board::WriteDemoBoard(directory, user_count, board, error)) {
    std::cerr << "make_board: " << error << "\n";
    return 1;
  }
  // The count includes records 0 and 1: the default of 300 users is reported as 302 records.
  std::cout << "wrote " << board.host_config_path << " (data " << quilbex::board::kDemoDataDirectory
            << ", bulletins " << quilbex::board::kDemoBulletinDirectory << ")\n"
            << "wrote " << board.user_file_path << " (" << board.user_count + 2
            << " records: template, sysop and " << board.user_count << " users)\n"
            << "made  " << board.bulletin_directory << "\n";
  if (with_config) {
    std::string config_path = directory + "/QUILBEX.CFG";
    // The demo configuration fits this board unchanged, since its host path is the fixed one on
    // drive C, whatever DIR is. That is why the last message asks for QUILBEX_DRIVE_C.
    if (!WriteConfig(config_path, DemoConfig())) {
      std::cerr << "make_board: cannot write " << config_path << "\n";
      return 1;
    }
    std::cout << "wrote " << config_path << " (host file " << quilbex::board::kDemoHostConfigPath
              << ", all five bulletins active)\n";
  }
  std::cout << "set QUILBEX_DRIVE_C=" << directory << " to run quilbex on this board\n";
  return 0;
}
