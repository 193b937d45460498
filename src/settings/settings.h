// quilbex.toml beside QUILBEX.CFG: users kept off the lists, the period of each bulletin's
// lists, titles per bulletin, and how long the nightly snapshots are kept. A board
// without the file runs exactly as before.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "base/result.h"

namespace quilbex::settings {

inline constexpr const char* kSettingsFileName = "quilbex.toml";
// Far more than any sysop's settings; a larger file is refused unread.
constexpr std::uint64_t kMaxSettingsBytes = 1 << 20;
constexpr int kMaxPeriodDays = 3660;
constexpr std::size_t kMaxTitleLength = 30;
constexpr std::size_t kMaxBoardNameLength = 60;
constexpr std::size_t kMaxLinkLength = 200;

enum class PeriodKind { kAll, kDays, kWeek, kMonth, kLastWeek, kLastMonth };

// What a bulletin's lists count: everything (all time), or the change over the last
// `days` days, since Sunday, since the 1st, or over the whole calendar week or month
// before this one.
struct Period {
  PeriodKind kind = PeriodKind::kAll;
  int days = 0;  // for kDays: 1..3660

  bool IsAllTime() const { return kind == PeriodKind::kAll; }
  bool operator==(const Period&) const = default;
};

// "all", "7 days", "week", "month", "last week", "last month".
std::string DescribePeriod(const Period& period);

struct BulletinSettings {
  Period period;
  // Each rank of the .ANS and .MSG also shows its movement since the night before.
  bool movement = false;
  // Titles of lists A..E for this bulletin, in code page 437; none: QUILBEX.CFG's title.
  std::array<std::optional<std::string>, config::kSubBulletinCount> titles;

  bool HasTitles() const {
    for (const auto& title : titles) {
      if (title) return true;
    }
    return false;
  }
};

// A user kept off every list: by name (as written, in code page 437) or record number.
struct Exclusion {
  std::string name;               // empty for an exclusion by number
  std::uint32_t record_number = 0;  // 0 for an exclusion by name
};

struct Settings {
  bool present = false;      // quilbex.toml was found
  std::string file_name;     // as found in the directory, for messages
  std::vector<Exclusion> exclusions;
  std::optional<int> keep_days;
  std::array<BulletinSettings, config::kBulletinCount> bulletins;
  // [web] directory: where the web pages go; read and checked, used by the web pages.
  std::optional<std::string> web_directory;
  // [web] board: the board's name on its web pages, in code page 437.
  std::optional<std::string> web_board;
  // [web] link: where a visitor reaches the board, "telnet://..." or "https://...".
  std::optional<std::string> web_link;

  // Snapshots are taken once a period list, movement or keep_days asks for them.
  bool KeepsHistory() const;
};

// Names are compared without regard to case or trailing spaces: this is the form both
// sides are brought to.
std::string ComparableName(std::string_view name);

// Reads the settings from the text of quilbex.toml. A mistake fails with
// "FILE:LINE:COLUMN: what is wrong" (FILE is `file_name`).
Result<Settings> ParseSettings(std::string_view text, std::string_view file_name);

// Finds quilbex.toml in the current directory (its name matched without regard to case)
// and reads it like the program's other inputs; no file gives empty settings.
Result<Settings> LoadSettings();

}  // namespace quilbex::settings
