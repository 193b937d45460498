// quilbex.toml, read with toml++.
#include "settings/settings.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "console/cp437.h"
#include "console/dos_path.h"
#include "console/files.h"

// Mistakes come back as values: no exception leaves the settings.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace quilbex::settings {

namespace {

// A mistake in the file, at the line and column of what is wrong.
struct Mistake {
  toml::source_position at;
  std::string what;
};

using Check = std::optional<Mistake>;

Mistake At(const toml::node& node, std::string what) { return {node.source().begin, std::move(what)}; }

std::string TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "a list";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "a whole number";
    case toml::node_type::floating_point: return "a number with a fraction";
    case toml::node_type::boolean: return "true or false";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date and time";
    default: return "nothing";
  }
}

// The code page 437 bytes of a UTF-8 string; a character no byte shows, or a control
// character, is a mistake.
Check ToCp437(const toml::node& node, std::string_view text, const char* what,
              std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t code_point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    std::optional<std::uint8_t> byte = console::CodePointToCp437(code_point);
    if (code_point < 0x20 || code_point == 0x7F || !byte) {
      return At(node, std::string(what) + " holds a character the board cannot show "
                                          "(only characters of code page 437 can stand in it)");
    }
    bytes += static_cast<char>(*byte);
  }
  return std::nullopt;
}

// A whole number in [low, high] at `node`.
Check WholeNumber(const toml::node& node, const char* what, std::int64_t low,
                  std::int64_t high, std::int64_t& value) {
  const std::string range = " must be a whole number from " + std::to_string(low) + " to " +
                            std::to_string(high);
  if (!node.is_integer()) return At(node, std::string(what) + range + ", not " + TypeName(node));
  value = node.as_integer()->get();
  if (value < low || value > high) {
    return At(node, std::string(what) + range + ", not " + std::to_string(value));
  }
  return std::nullopt;
}

// The keys a table may hold, each with what reads its value; any other key is a mistake.
// A new table or key is one more row.
struct KeyRule {
  const char* key;
  std::function<Check(const toml::node&)> read;
};

Check ReadTable(const toml::node& node, const char* where, const std::vector<KeyRule>& rules) {
  const toml::table* table = node.as_table();
  if (table == nullptr) return At(node, std::string(where) + " must be a table, not " + TypeName(node));
  for (auto&& [key, value] : *table) {
    auto rule = std::find_if(rules.begin(), rules.end(),
                             [&](const KeyRule& r) { return key.str() == r.key; });
    if (rule == rules.end()) {
      std::string known;
      for (const KeyRule& r : rules) known += (known.empty() ? "" : ", ") + std::string(r.key);
      return Mistake{key.source().begin, "unknown key '" + std::string(key.str()) + "' in " +
                                             where + " (known: " + known + ")"};
    }
    if (Check mistake = rule->read(value)) return mistake;
  }
  return std::nullopt;
}

Check ReadPeriod(const toml::node& node, Period& period) {
  const char* expected =
      "period must be \"all\", \"N days\" (N from 1 to 3660), \"week\" or \"month\"";
  if (!node.is_string()) return At(node, std::string(expected) + ", not " + TypeName(node));
  const std::string& text = node.as_string()->get();
  if (text == "all") period = {PeriodKind::kAll, 0};
  else if (text == "week") period = {PeriodKind::kWeek, 0};
  else if (text == "month") period = {PeriodKind::kMonth, 0};
  else {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 5 && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    const std::string unit = digits < text.size() ? text.substr(digits) : "";
    const int days = digits > 0 && digits < 5 ? std::stoi(text.substr(0, digits)) : 0;
    if (digits == 0 || digits >= 5 || (unit != " days" && unit != " day") || days < 1 ||
        days > kMaxPeriodDays) {
      return At(node, std::string(expected) + ", not \"" + text + "\"");
    }
    period = {PeriodKind::kDays, days};
  }
  return std::nullopt;
}

Check ReadTitles(const toml::node& node, BulletinSettings& bulletin, const std::string& where) {
  std::vector<KeyRule> rules;
  static const char* const kLetters[] = {"A", "B", "C", "D", "E"};
  for (int k = 0; k < config::kSubBulletinCount; ++k) {
    rules.push_back({kLetters[k], [&bulletin, k, where](const toml::node& value) -> Check {
                       const std::string what = where + " title " + kLetters[k];
                       if (!value.is_string()) {
                         return At(value, what + " must be a string, not " + TypeName(value));
                       }
                       std::string bytes;
                       if (Check bad = ToCp437(value, value.as_string()->get(), what.c_str(), bytes)) return bad;
                       if (bytes.size() > kMaxTitleLength) {
                         return At(value, what + " has " + std::to_string(bytes.size()) +
                                              " characters; 30 at most fit in a header");
                       }
                       bulletin.titles[static_cast<std::size_t>(k)] = bytes;
                       return std::nullopt;
                     }});
  }
  return ReadTable(node, (where + " titles").c_str(), rules);
}

Check ReadBulletins(const toml::node& node, Settings& settings) {
  std::vector<KeyRule> rules;
  static const char* const kNumbers[] = {"1", "2", "3", "4", "5"};
  for (int b = 0; b < config::kBulletinCount; ++b) {
    rules.push_back({kNumbers[b], [&settings, b](const toml::node& value) -> Check {
                       BulletinSettings& bulletin = settings.bulletins[static_cast<std::size_t>(b)];
                       const std::string where = "[bulletin." + std::string(kNumbers[b]) + "]";
                       return ReadTable(value, where.c_str(), {
                           {"period", [&](const toml::node& v) { return ReadPeriod(v, bulletin.period); }},
                           {"titles", [&](const toml::node& v) { return ReadTitles(v, bulletin, where); }},
                       });
                     }});
  }
  return ReadTable(node, "[bulletin] (bulletins 1 to 5 of QUILBEX.CFG)", rules);
}

Check ReadExclusions(const toml::node& node, Settings& settings) {
  const toml::array* list = node.as_array();
  if (list == nullptr) {
    return At(node, "exclude must be a list of names and record numbers, not " + TypeName(node));
  }
  for (const toml::node& item : *list) {
    Exclusion exclusion;
    if (item.is_string()) {
      if (Check bad = ToCp437(item, item.as_string()->get(), "an excluded name", exclusion.name)) return bad;
      if (ComparableName(exclusion.name).empty()) return At(item, "an excluded name is empty");
    } else if (item.is_integer()) {
      std::int64_t number = 0;
      // Records 0 and 1 (the new-user template and the sysop) are never on a list.
      if (Check bad = WholeNumber(item, "an excluded record number", 2, 0xFFFFFFFF, number)) return bad;
      exclusion.record_number = static_cast<std::uint32_t>(number);
    } else {
      return At(item, "exclude holds names and record numbers, not " + TypeName(item));
    }
    settings.exclusions.push_back(std::move(exclusion));
  }
  return std::nullopt;
}

Check ReadSettings(const toml::table& root, Settings& settings) {
  return ReadTable(root, "quilbex.toml", {
      {"exclude", [&](const toml::node& v) { return ReadExclusions(v, settings); }},
      {"keep_days", [&](const toml::node& v) -> Check {
         std::int64_t days = 0;
         if (Check bad = WholeNumber(v, "keep_days", 1, kMaxPeriodDays, days)) return bad;
         settings.keep_days = static_cast<int>(days);
         return std::nullopt;
       }},
      {"bulletin", [&](const toml::node& v) { return ReadBulletins(v, settings); }},
      {"web", [&](const toml::node& v) {
         return ReadTable(v, "[web]", {
             {"directory", [&](const toml::node& d) -> Check {
                if (!d.is_string()) return At(d, "[web] directory must be a string, not " + TypeName(d));
                settings.web_directory = d.as_string()->get();
                return std::nullopt;
              }},
         });
       }},
  });
}

console::Outcome MistakeOutcome(std::string_view file_name, const toml::source_position& at,
                                const std::string& what) {
  return console::Outcome::Failure(std::string(file_name) + ":" + std::to_string(at.line) + ":" +
                                   std::to_string(at.column) + ": " + what);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DescribePeriod(const Period& period) {
  switch (period.kind) {
    case PeriodKind::kAll: return "all";
    case PeriodKind::kWeek: return "week";
    case PeriodKind::kMonth: return "month";
    case PeriodKind::kDays: return std::to_string(period.days) + (period.days == 1 ? " day" : " days");
  }
  return "all";
}

bool Settings::KeepsHistory() const {
  if (keep_days) return true;
  return std::any_of(bulletins.begin(), bulletins.end(),
                     [](const BulletinSettings& b) { return !b.period.IsAllTime(); });
}

std::string ComparableName(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == ' ') --end;
  std::string comparable(name.substr(0, end));
  for (char& c : comparable) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return comparable;
}

console::Outcome ParseSettings(std::string_view text, std::string_view file_name,
                               Settings& settings) {
  Settings read;
  read.present = true;
  read.file_name = std::string(file_name);
  toml::parse_result parsed = toml::parse(text, file_name);
  if (!parsed) {
    return MistakeOutcome(file_name, parsed.error().source().begin,
                          std::string(parsed.error().description()));
  }
  if (Check mistake = ReadSettings(parsed.table(), read)) {
    return MistakeOutcome(file_name, mistake->at, mistake->what);
  }
  settings = std::move(read);
  return console::Outcome::Success();
}

console::Outcome LoadSettings(Settings& settings) {
  settings = Settings{};
  // A name without a drive always resolves; QUILBEX.TOML is found as well.
  const std::string path = console::ResolveDosPath(kSettingsFileName).path;
  const std::string name = BaseName(path);
  console::InputFile file;
  console::FileResult opened = file.Open(path);
  if (opened.fault == console::FileFault::kMissing) return console::Outcome::Success();
  std::uint64_t size_bytes = 0;
  if (opened) opened = file.Size(size_bytes);
  if (!opened) {
    return console::Outcome::Failure(name + " (" + path + ") cannot be read: " + opened.reason +
                                     "; nothing was written");
  }
  if (size_bytes > kMaxSettingsBytes) {
    return console::Outcome::Failure(name + " (" + path + ") has " + std::to_string(size_bytes) +
                                     " bytes, more than settings ever need (1 MiB); nothing "
                                     "was written. Is it the right file?");
  }
  std::string text(static_cast<std::size_t>(size_bytes), '\0');
  std::size_t got = 0;
  if (console::FileResult read = file.Read(text.data(), text.size(), got); !read) {
    return console::Outcome::Failure(name + " (" + path + ") cannot be read: " + read.reason +
                                     "; nothing was written");
  }
  text.resize(got);
  return ParseSettings(text, name, settings);
}

}  // namespace quilbex::settings
