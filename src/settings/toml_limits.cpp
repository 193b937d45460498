// How deep quilbex.toml may go: a scan of its keys, headers, lists and inline tables.
#include "settings/toml_limits.h"

#include <cstdint>
#include <vector>

namespace quilbex::settings {

namespace {

class DepthScan {
 public:
  explicit DepthScan(std::string_view text) : text_(text) {}

  std::optional<DepthMistake> Run() {
    while (i_ < text_.size() && !mistake_ && !AtStop()) Step();
    return mistake_;
  }

  // Scans up to `line`:`column` only, without the depth limit: what is open there.
  std::vector<OpenPart> OpenBefore(std::uint32_t line, std::uint32_t column) {
    stop_line_ = line;
    stop_column_ = column;
    Run();
    std::vector<OpenPart> open = open_;
    if (open_quote_) open.push_back(*open_quote_);
    return open;
  }

 private:
  bool InInlineTable() const { return !open_.empty() && open_.back().kind == '{'; }

  bool AtStop() const {
    return line_ > stop_line_ || (line_ == stop_line_ && column_ >= stop_column_);
  }

  // Moves on by one byte, counting lines and characters (a UTF-8 continuation byte is
  // part of the character before it).
  void Advance() {
    const char c = text_[i_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column_;
    }
  }

  bool StartsWith(std::string_view with) const { return text_.substr(i_, with.size()) == with; }

  // Passes over the quoted text that starts here: "...", '...', """...""" or '''...'''.
  void SkipQuoted() {
    const char quote = text_[i_];
    const bool multi = StartsWith(std::string(3, quote));
    const OpenPart begun{quote, multi, line_, column_};
    for (int k = 0; k < (multi ? 3 : 1); ++k) Advance();
    while (i_ < text_.size()) {
      if (AtStop()) {
        open_quote_ = begun;
        return;
      }
      const char c = text_[i_];
      if (quote == '"' && c == '\\' && i_ + 1 < text_.size()) {
        Advance();
        Advance();
        continue;
      }
      if (!multi && c == '\n') return;  // unfinished: the parser says so
      if (multi ? StartsWith(std::string(3, quote)) : c == quote) {
        for (int k = 0; k < (multi ? 3 : 1); ++k) Advance();
        // A multi-line string may end in up to two more quotes of its own.
        while (multi && i_ < text_.size() && text_[i_] == quote) Advance();
        return;
      }
      Advance();
    }
    open_quote_ = begun;  // the text ends inside it
  }

  void SkipNote() {
    while (i_ < text_.size() && text_[i_] != '\n') Advance();
  }

  void BeginKey() {
    in_key_ = true;
    key_started_ = false;
    parts_ = 1;
  }

  // A part of the key begins here (a bare or a quoted one).
  void KeyPart() {
    if (!key_started_) {
      key_started_ = true;
      key_line_ = line_;
      key_column_ = column_;
    }
  }

  void Fail(std::uint32_t line, std::uint32_t column, std::string what) {
    mistake_ = DepthMistake{line, column, std::move(what)};
  }

  void Step() {
    const char c = text_[i_];
    if (c == '#') return SkipNote();
    if (in_key_) return KeyStep(c);
    return ValueStep(c);
  }

  void KeyStep(char c) {
    if (c == '"' || c == '\'') {
      KeyPart();
      return SkipQuoted();
    }
    if (c == '.') {
      if (key_started_ && ++parts_ > kMostKeyParts) {
        return Fail(key_line_, key_column_,
                    std::string(header_ ? "this table header" : "this key") + " has more than " +
                        std::to_string(kMostKeyParts) +
                        " dotted parts; settings never go that deep");
      }
    } else if (c == '[' && open_.empty() && !header_ && !key_started_) {
      header_ = true;  // a table header, [name] or [[name]]
    } else if (c == ']' && header_) {
      header_ = false;
    } else if (c == '=') {
      in_key_ = false;
    } else if (c == '}' && InInlineTable()) {
      open_.pop_back();
      in_key_ = false;
    } else if (c == '\n') {
      if (open_.empty()) BeginKey();
    } else if (c != ' ' && c != '\t' && c != '\r' && c != ',' && !(c == '[' && header_)) {
      KeyPart();
    }
    Advance();
  }

  void ValueStep(char c) {
    if (c == '"' || c == '\'') return SkipQuoted();
    if (c == '[' || c == '{') {
      if (stop_line_ == kNoStop && open_.size() >= static_cast<std::size_t>(kMostNesting)) {
        return Fail(line_, column_,
                    "lists and tables nested more than " + std::to_string(kMostNesting) +
                        " deep; settings never go that deep");
      }
      open_.push_back(OpenPart{c, false, line_, column_});
      Advance();
      if (c == '{') BeginKey();
      return;
    }
    if ((c == ']' || c == '}') && !open_.empty()) {
      open_.pop_back();
    } else if (c == ',' && InInlineTable()) {
      Advance();
      return BeginKey();
    } else if (c == '\n' && open_.empty()) {
      Advance();
      return BeginKey();
    }
    Advance();
  }

  std::string_view text_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
  bool in_key_ = true;   // a key (or a table header) is read, not a value
  bool header_ = false;  // inside [...] or [[...]] at the start of a line
  bool key_started_ = false;
  int parts_ = 1;
  std::uint32_t key_line_ = 1;
  std::uint32_t key_column_ = 1;
  std::vector<OpenPart> open_;  // the lists ('[') and inline tables ('{') open around here
  std::optional<OpenPart> open_quote_;  // a string the stop fell in
  static constexpr std::uint32_t kNoStop = UINT32_MAX;
  std::uint32_t stop_line_ = kNoStop;
  std::uint32_t stop_column_ = kNoStop;
  std::optional<DepthMistake> mistake_;
};

}  // namespace

std::optional<DepthMistake> FindTooDeep(std::string_view text) { return DepthScan(text).Run(); }

std::vector<OpenPart> FindOpenBefore(std::string_view text, std::uint32_t line,
                                     std::uint32_t column) {
  return DepthScan(text).OpenBefore(line, column);
}

}  // namespace quilbex::settings
