// quilbex.toml, read with toml++.
#include "settings/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>

#include "base/ascii.h"
#include "base/cp437.h"
#include "base/message_text.h"
#include "dos_names/dos_path.h"
#include "files/files.h"
#include "settings/toml_limits.h"

// Mistakes come back as values: no exception leaves the settings.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace quilbex::settings {

namespace {

// A mistake in the file, at the line and column of what is wrong.
struct Mistake {
  // Nodes carry positions in the ASCII text that was parsed, which ParseSettings maps back with
  // InFile. AsciiText::Convert fills in positions that are already the file's and must not be
  // mapped again.
  toml::source_position at;
  std::string what;
};

using Check = std::optional<Mistake>;

Mistake At(const toml::node& node, std::string what) { return {node.source().begin, std::move(what)}; }

// The words complete messages of the form "... must be a table, not a string", so each phrase
// carries its own article where it needs one.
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

// The code point of the UTF-8 sequence at text[i] and its length; 0 when it is not UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte alone fixes the length. 0xC0 and 0xC1 could only start overlong two-byte forms,
  // and 0xF5 and above would pass U+10FFFF, so both groups give 0.
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0  // a continuation byte, or an overlong lead
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For 0xC3 0xA9 that is 3, then (3 << 6) | 0x29 = 0xE9.
  code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // The smallest code point that needs each length, indexed by length. 0xE0 0x80 0x80 passes the
  // lead and continuation tests but decodes to 0, below 0x800, and is refused as overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Surrogates are refused too. Convert writes what is decoded here as a TOML escape, and TOML
  // allows only Unicode scalar values in one.
  if (code_point < kLeast[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// The code page 437 bytes of a UTF-8 string; a character no byte shows, or a control
// character, is a mistake.
Check ToCp437(const toml::node& node, std::string_view text, const char* what,
              std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8(text, i, code_point);
    i += std::max<std::size_t>(length, 1);
    std::optional<std::uint8_t> byte = base::CodePointToCp437(code_point);
    if (length == 0 || code_point < 0x20 || code_point == 0x7F || !byte) {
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
  // The value is stored before the range test, so after a mistake it may hold a number out of
  // range; callers use it only when no mistake comes back.
  value = node.as_integer()->get();
  if (value < low || value > high) {
    return At(node, std::string(what) + range + ", not " + std::to_string(value));
  }
  return std::nullopt;
}

// The keys a table may hold, each with what reads its value; any other key is a mistake.
// A new table or key is one more row.
struct KeyRule {
  // Only the pointer is kept, so the text must outlive the rule; the tables here use string
  // literals.
  const char* key;
  // Stores the value through what it has captured and returns nothing on success, or the mistake
  // that stops the reading.
  std::function<Check(const toml::node&)> read;
};

Check ReadTable(const toml::node& node, const char* where, const std::vector<KeyRule>& rules) {
  const toml::table* table = node.as_table();
  if (table == nullptr) return At(node, std::string(where) + " must be a table, not " + TypeName(node));
  for (auto&& [key, value] : *table) {
    const std::string_view name = key.str();
    auto rule = std::find_if(rules.begin(), rules.end(),
                             [name](const KeyRule& r) { return name == r.key; });
    if (rule == rules.end()) {
      std::string known;
      for (const KeyRule& r : rules) known += (known.empty() ? "" : ", ") + std::string(r.key);
      return Mistake{key.source().begin, "unknown key '" + base::TextInMessage(key.str()) +
                                             "' in " + where + " (known: " + known + ")"};
    }
    if (Check mistake = rule->read(value)) return mistake;
  }
  return std::nullopt;
}

Check ReadPeriod(const toml::node& node, Period& period) {
  const char* expected =
      "period must be \"all\", \"N days\" (N from 1 to 3660), \"week\", \"month\", "
      "\"last week\" or \"last month\"";
  if (!node.is_string()) return At(node, std::string(expected) + ", not " + TypeName(node));
  const std::string& as_written = node.as_string()->get();
  // "Week", "7 Days" and "LAST MONTH" are what they say.
  const std::string text = base::UpperAscii(as_written);
  if (text == "ALL")
    period = {PeriodKind::kAll, 0};
  else if (text == "WEEK")
    period = {PeriodKind::kWeek, 0};
  else if (text == "MONTH")
    period = {PeriodKind::kMonth, 0};
  else if (text == "LAST WEEK")
    period = {PeriodKind::kLastWeek, 0};
  else if (text == "LAST MONTH")
    period = {PeriodKind::kLastMonth, 0};
  else {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 5 && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    const std::string unit = digits < text.size() ? text.substr(digits) : "";
    const int days = digits > 0 && digits < 5 ? std::stoi(text.substr(0, digits)) : 0;
    if (digits == 0 || digits >= 5 || (unit != " DAYS" && unit != " DAY") || days < 1 ||
        days > kMaxPeriodDays) {
      return At(node, std::string(expected) + ", not \"" + base::TextInMessage(as_written) + "\"");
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
                       // The glyphs of the bytes below 32 (such as the arrow of ESC) reach a
                       // caller's terminal as those bytes, which it obeys instead of showing.
                       for (unsigned char byte : bytes) {
                         if (byte < 0x20 || byte == 0x7F) {
                           return At(value,
                                     what + " holds " + base::EncodeUtf8(base::kCp437Glyphs[byte]) +
                                         ", which the bulletin sends as the control character " +
                                         std::to_string(byte) +
                                         ": a caller's terminal obeys it "
                                         "instead of showing it");
                         }
                       }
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

// A link a visitor may follow to the board: telnet or https only (no script, no file of
// the visitor's machine), with a host after the scheme, and no character that would
// need escaping to stand in a page's attribute.
Check ReadLink(const toml::node& node, std::optional<std::string>& link) {
  const char* expected =
      "[web] link must be \"telnet://HOST[:PORT]\" or \"https://HOST/...\"";
  if (!node.is_string()) return At(node, std::string(expected) + ", not " + TypeName(node));
  const std::string& text = node.as_string()->get();
  std::size_t after_scheme = 0;
  for (std::string_view scheme : {"telnet://", "https://"}) {
    if (text.compare(0, scheme.size(), scheme) == 0) after_scheme = scheme.size();
  }
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c > ' ' && c < 0x7F && c != '"' && c != '\'' && c != '<' && c != '>' && c != '\\' &&
           c != '`';
  });
  if (after_scheme == 0 || text.size() == after_scheme || text[after_scheme] == '/' || !plain ||
      text.size() > kMaxLinkLength) {
    // The text itself is not repeated: it may hold a control character.
    return At(node, std::string(expected) + ", 200 characters at most, with no space, quote, "
                                            "angle bracket or backslash");
  }
  link = text;
  return std::nullopt;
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
                           {"movement", [&, where](const toml::node& v) -> Check {
                              if (!v.is_boolean()) {
                                return At(v, where + " movement must be true or false, not " + TypeName(v));
                              }
                              bulletin.movement = v.as_boolean()->get();
                              return std::nullopt;
                            }},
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
      if (item.as_integer()->get() == 0 || item.as_integer()->get() == 1) {
        return At(item, std::string("record ") + (item.as_integer()->get() == 0 ? "0" : "1") +
                            " is never ranked (records 0 and 1 are the new-user template and "
                            "the sysop); leave it out of exclude");
      }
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
                const std::string& directory = d.as_string()->get();
                // A NUL would cut the name short, and no directory a sysop means holds a
                // control character.
                for (unsigned char c : directory) {
                  if (c < 0x20 || c == 0x7F) {
                    return At(d, "[web] directory holds the control character " +
                                     std::to_string(c) + "; a directory's name holds none");
                  }
                }
                settings.web_directory = directory;
                return std::nullopt;
              }},
             {"board", [&](const toml::node& d) -> Check {
                if (!d.is_string()) return At(d, "[web] board must be a string, not " + TypeName(d));
                std::string bytes;
                if (Check bad = ToCp437(d, d.as_string()->get(), "[web] board", bytes)) return bad;
                if (bytes.size() > kMaxBoardNameLength) {
                  return At(d, "[web] board has " + std::to_string(bytes.size()) +
                                   " characters; 60 at most");
                }
                settings.web_board = bytes;
                return std::nullopt;
              }},
             {"link", [&](const toml::node& d) { return ReadLink(d, settings.web_link); }},
         });
       }},
  });
}

// Debian 12's toml++ (3.3) asks of a character beyond ASCII outside a string whether it
// is a kind of space, with a table that has holes, and what it does then is undefined;
// in a malformed value it asks even of characters a reader would take for a string's.
// So it is given ASCII alone: every character beyond ASCII in a "..." string becomes its
// \u escape, which toml++ turns back; one in a note after # becomes '?'. Elsewhere TOML
// allows none, and it is a mistake. The columns of a line whose text grew are mapped
// back for the messages.
// Where a character of a quilbex.toml stands: outside quotes, in a comment, or in one of
// TOML's four kinds of string.
enum class TomlPlace { kToml, kComment, kBasic, kLiteral, kMultiBasic, kMultiLiteral };

class AsciiText {
 public:
  // False with the place and what is wrong when the text cannot be made ASCII.
  bool Convert(std::string_view text, Mistake& mistake);
  const std::string& text() const { return ascii_; }
  // The line and column in the file of a place in text().
  toml::source_position InFile(toml::source_position at) const;

 private:
  void Put(std::string_view ascii, const toml::source_position& from);
  // A character beyond ASCII at `at`: escaped in a "..." string, "?" in a comment; false
  // with the mistake anywhere else.
  bool PutBeyondAscii(char32_t code_point, TomlPlace in, const toml::source_position& at,
                      Mistake& mistake);
  // ASCII bytes of the file as they are, `at` moved past them.
  void PutAscii(std::string_view bytes, toml::source_position& at);

  std::string ascii_;
  // For each line with an escape: the column in the file of each column of text().
  std::map<std::uint32_t, std::vector<std::uint32_t>> columns_;
  // The column map of the line being built. Index 0 is a filler, so that a 1-based column of
  // text() indexes it directly.
  std::vector<std::uint32_t> line_columns_;
  bool line_grew_ = false;
};

void AsciiText::Put(std::string_view ascii, const toml::source_position& from) {
  ascii_ += ascii;
  for (std::size_t k = 0; k < ascii.size(); ++k) line_columns_.push_back(from.column);
  line_grew_ = line_grew_ || ascii.size() > 1;
}

// The ASCII bytes at `i` taken as they are (a quote that opens or closes a string, an
// escape: up to 3), and the place they leave the text in.
std::size_t TakeAscii(std::string_view text, std::size_t i, TomlPlace& in) {
  auto starts = [&](std::string_view with) { return text.substr(i, with.size()) == with; };
  std::size_t taken = 1;
  const char c = text[i];
  switch (in) {
    case TomlPlace::kToml:
      if (c == '#') in = TomlPlace::kComment;
      else if (starts("\"\"\"")) in = TomlPlace::kMultiBasic, taken = 3;
      else if (starts("'''")) in = TomlPlace::kMultiLiteral, taken = 3;
      else if (c == '"') in = TomlPlace::kBasic;
      else if (c == '\'') in = TomlPlace::kLiteral;
      break;
    case TomlPlace::kComment:
      if (c == '\n') in = TomlPlace::kToml;
      break;
    case TomlPlace::kBasic:
    case TomlPlace::kMultiBasic:
      // An escaped ASCII character is taken with its backslash.
      if (c == '\\' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0x80 &&
          text[i + 1] != '\n') {
        taken = 2;
      } else if (in == TomlPlace::kBasic ? c == '"' || c == '\n' : starts("\"\"\"")) {
        taken = in == TomlPlace::kBasic ? 1 : 3;
        in = TomlPlace::kToml;
      }
      break;
    case TomlPlace::kLiteral:
      if (c == '\'' || c == '\n') in = TomlPlace::kToml;
      break;
    case TomlPlace::kMultiLiteral:
      if (starts("'''")) in = TomlPlace::kToml, taken = 3;
      break;
  }
  return taken;
}

bool AsciiText::PutBeyondAscii(char32_t code_point, TomlPlace in, const toml::source_position& at,
                               Mistake& mistake) {
  if (in == TomlPlace::kBasic || in == TomlPlace::kMultiBasic) {
    char escape[12];
    std::snprintf(escape, sizeof escape, code_point > 0xFFFF ? "\\U%08X" : "\\u%04X",
                  static_cast<unsigned>(code_point));
    Put(escape, at);
  } else if (in == TomlPlace::kComment) {
    Put("?", at);
  } else {
    mistake = {at, in == TomlPlace::kToml
                       ? "a character beyond ASCII outside quotes; names, titles and "
                         "directories go in quotes (\"...\"), notes after #"
                       : "a character beyond ASCII in a '...' string; write it in "
                         "double quotes (\"...\")"};
    return false;
  }
  return true;
}

void AsciiText::PutAscii(std::string_view bytes, toml::source_position& at) {
  for (const char c : bytes) {
    Put(std::string_view(&c, 1), at);
    if (c == '\n') {
      if (line_grew_) columns_[at.line] = line_columns_;
      line_columns_ = {0};
      line_grew_ = false;
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
}

bool AsciiText::Convert(std::string_view text, Mistake& mistake) {
  TomlPlace in = TomlPlace::kToml;
  toml::source_position at{1, 1};
  line_columns_ = {0};  // columns count from 1
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8(text, i, code_point);
    if (length == 0) {
      mistake = {at, "this is not UTF-8 text; save the file as UTF-8"};
      return false;
    }
    if (length > 1) {
      if (!PutBeyondAscii(code_point, in, at, mistake)) return false;
      ++at.column;
      i += length;
      continue;
    }
    const std::size_t taken = TakeAscii(text, i, in);  // bytes of the file taken as they are
    PutAscii(text.substr(i, taken), at);
    i += taken;
  }
  if (line_grew_) columns_[at.line] = line_columns_;
  return true;
}

// For a line holding only "é" in quotes, the map is 0, 1, 2 six times, 3: the closing quote is
// column 8 in text() and column 3 in the file.
toml::source_position AsciiText::InFile(toml::source_position at) const {
  auto line = columns_.find(at.line);
  if (line == columns_.end()) return at;
  const std::vector<std::uint32_t>& columns = line->second;
  if (at.column < columns.size()) {
    at.column = columns[at.column];
  } else if (columns.size() > 1) {
    // A place past the recorded end counts on from the last column. In that example the map has 9
    // entries, so column 9 gives 3 + (9 - 9 + 1) = 4.
    at.column = columns.back() + (at.column - static_cast<std::uint32_t>(columns.size()) + 1);
  }
  return at;
}

Error MistakeOutcome(std::string_view file_name, const toml::source_position& at,
                     const std::string& what) {
  return quilbex::Failure(std::string(file_name) + ":" + std::to_string(at.line) + ":" +
                                   std::to_string(at.column) + ": " + what);
}

// The parser's mistake in the program's words, where it is: an unclosed list, inline
// table or string is named where it begins (the parser only notices it a line or a
// value later), the others where the parser stopped.
Mistake ParserMistake(std::string_view text, const AsciiText& ascii, const toml::parse_error& error) {
  Mistake mistake{ascii.InFile(error.source().begin), std::string(error.description())};
  std::string_view what = error.description();
  // "Error while parsing array: expected comma or closing ']', saw '['": the kind of part
  // and what went wrong in it.
  constexpr std::string_view kPrefix = "Error while parsing ";
  std::string_view part;
  if (what.substr(0, kPrefix.size()) == kPrefix) {
    what.remove_prefix(kPrefix.size());
    const std::size_t colon = what.find(": ");
    if (colon != std::string_view::npos) {
      part = what.substr(0, colon);
      what.remove_prefix(colon + 2);
    }
  }
  const bool at_end_of_line = what.find("end-of-file") != std::string_view::npos ||
                              what.find("control characters") != std::string_view::npos ||
                              what.find("saw '\\n'") != std::string_view::npos ||
                              what.find("saw '\\r'") != std::string_view::npos;
  const std::vector<OpenPart> open = FindOpenBefore(text, mistake.at.line, mistake.at.column);
  if (!open.empty()) {
    const OpenPart& inner = open.back();
    const toml::source_position begun{inner.line, inner.column};
    if ((inner.kind == '"' || inner.kind == '\'') && at_end_of_line) {
      const std::string quotes(inner.multi_line ? 3 : 1, inner.kind);
      return {begun, "this string is not closed: end it with " + quotes +
                         (inner.multi_line ? "" : " on the same line")};
    }
    if (inner.kind == '{' && at_end_of_line) {
      return {begun, "this inline table is not closed on its line: end it with }"};
    }
    if (inner.kind == '[' && (at_end_of_line || mistake.at.line > inner.line)) {
      return {begun, "this list is not closed: a ']' is missing" +
                         (at_end_of_line ? std::string()
                                         : " before line " + std::to_string(mistake.at.line) +
                                               ", or a ',' between two of its values")};
    }
  }
  if (part == "array" && what.find("expected comma") != std::string_view::npos) {
    mistake.what = "a ',' is missing between two values of this list, or its closing ']'";
  } else if (part == "table header" && at_end_of_line) {
    mistake.what = "this table header is not closed: end it with ] on the same line";
  } else if (what.find("expected value") != std::string_view::npos) {
    mistake.what = "a value is missing after the '='";
  } else if (what.find("expected '='") != std::string_view::npos) {
    mistake.what = "'=' is missing between the key and its value";
  } else if (what.find("cannot redefine") != std::string_view::npos) {
    mistake.what = "this is set a second time; each setting is given once";
  } else if (what.find("escape sequence") != std::string_view::npos) {
    mistake.what = std::string(what) + "; write a backslash in a \"...\" string as \\\\, or use '...'";
  } else if (!part.empty()) {
    // Another mistake: the parser's own words, with the kind of part named as settings do.
    std::string named(part);
    if (named == "array") named = "list";
    if (named == "key-value pair") named = "setting";
    mistake.what = "in a " + named + ": " + std::string(what);
  }
  return mistake;
}

// Splits at the last slash of either kind, so it serves both DOS and POSIX paths; a path without
// one is returned whole.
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
    case PeriodKind::kLastWeek: return "last week";
    case PeriodKind::kLastMonth: return "last month";
    case PeriodKind::kDays: return std::to_string(period.days) + (period.days == 1 ? " day" : " days");
  }
  return "all";
}

bool Settings::KeepsHistory() const {
  if (keep_days) return true;
  // Movement compares with the night before's list, which only a snapshot can give.
  return std::any_of(bulletins.begin(), bulletins.end(),
                     [](const BulletinSettings& b) { return !b.period.IsAllTime() || b.movement; });
}

namespace {

// The code page 437 letters above 127 that have both cases, small then capital: "café"
// names CAFÉ as "cafe" names CAFE.
constexpr std::pair<unsigned char, unsigned char> kCp437LetterCases[] = {
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
};

}  // namespace

std::string ComparableName(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == ' ') --end;
  std::string comparable(name.substr(0, end));
  for (char& c : comparable) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') {
      c = static_cast<char>(byte - 'a' + 'A');
    } else if (byte >= 0x80) {
      for (const auto& [small, capital] : kCp437LetterCases) {
        if (byte == small) c = static_cast<char>(capital);
      }
    }
  }
  return comparable;
}

Result<Settings> ParseSettings(std::string_view text, std::string_view file_name) {
  Settings read;
  read.present = true;
  read.file_name = std::string(file_name);
  if (std::optional<DepthMistake> deep = FindTooDeep(text)) {
    return MistakeOutcome(file_name, {deep->line, deep->column}, deep->what);
  }
  AsciiText ascii;
  if (Mistake mistake; !ascii.Convert(text, mistake)) {
    return MistakeOutcome(file_name, mistake.at, mistake.what);
  }
  toml::parse_result parsed = toml::parse(ascii.text(), file_name);
  if (!parsed) {
    const Mistake mistake = ParserMistake(text, ascii, parsed.error());
    return MistakeOutcome(file_name, mistake.at, mistake.what);
  }
  if (Check mistake = ReadSettings(parsed.table(), read)) {
    return MistakeOutcome(file_name, ascii.InFile(mistake->at), mistake->what);
  }
  return read;
}

Result<Settings> LoadSettings() {
  // A name without a drive always resolves; QUILBEX.TOML is found as well.
  const std::string path = dos_names::ResolveDosPath(kSettingsFileName).value();
  const std::string name = BaseName(path);
  files::InputFile file;
  Result<void> opened = file.Open(path);
  if (FailedWith(opened, Fault::kMissing)) return Settings{};
  std::uint64_t size_bytes = 0;
  if (opened) {
    Result<std::uint64_t> sized = file.Size();
    if (sized)
      size_bytes = *sized;
    else
      opened = sized.error();
  }
  if (!opened) {
    return quilbex::Failure(name + " (" + path + ") cannot be read: " + opened.error().reason +
                                     "; nothing was written");
  }
  if (size_bytes > kMaxSettingsBytes) {
    return quilbex::Failure(name + " (" + path + ") has " + std::to_string(size_bytes) +
                                     " bytes, more than settings ever need (1 MiB); nothing "
                                     "was written. Is it the right file?");
  }
  std::string text(static_cast<std::size_t>(size_bytes), '\0');
  Result<std::size_t> read = file.Read(text.data(), text.size());
  if (!read) {
    return quilbex::Failure(name + " (" + path + ") cannot be read: " + read.error().reason +
                                     "; nothing was written");
  }
  const std::size_t got = *read;
  text.resize(got);
  return ParseSettings(text, name);
}

}  // namespace quilbex::settings
