// Turns the bytes a terminal sends for its keys into the key bytes a DOS program reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quilbex::console {

// How long the reader waits after an ESC for the rest of a key sequence before the
// ESC counts as the Escape key on its own.
constexpr int kLoneEscapeWaitMs = 50;

// An incremental decoder: it gets the terminal's bytes as they arrive and gives back
// DOS key bytes. Function and cursor keys of xterm, vt220, rxvt, the Linux console and
// tmux/screen come as 0 followed by the DOS scan code of the key with its Shift, Ctrl or
// Alt modifier (scan_codes.h); sequences of other keys are swallowed. ESC followed at
// once by a key (in the same read, or before the Escape wait ends) is Alt with that key,
// as terminals send it: a letter, digit or punctuation key gives its Alt scan code, a
// key sequence its Alt form, Alt with Enter, Backspace, Tab or Escape (ESC ESC) the DOS
// codes 28, 14, 165 and 1, and ESC before another control key stays Escape and that key.
// Shift-Tab (ESC [ Z) gives 0, 15 and Ctrl-@ (NUL) 0, 3. Typed UTF-8 becomes the code page
// 437 byte of the same glyph (a character without one is dropped, and so is a glyph whose
// byte is a control key: a typed heart is no Ctrl-C). Backspace (DEL) gives 8, Enter
// gives 13 whether it comes as CR, LF or CR LF, and Ctrl-C stays 3.
class KeyDecoder {
 public:
  // The key bytes completed by `bytes`; a sequence may stay open across calls.
  std::string Feed(std::string_view bytes);
  // Nothing came for kLoneEscapeWaitMs: an open ESC is the Escape key.
  std::string Timeout();
  // An escape sequence is open, so the reader waits only briefly and then calls Timeout().
  bool Pending() const;

 private:
  enum class State { kText, kUtf8, kEscape, kCsi, kLinuxFunction, kSs3 };

  void FeedByte(std::uint8_t byte, std::string& keys);
  void FeedText(std::uint8_t byte, std::string& keys);
  void FeedEscape(std::uint8_t byte, std::string& keys);
  void FeedAltKey(std::uint8_t byte, std::string& keys);
  void FeedUtf8(std::uint8_t byte, std::string& keys);
  void FeedCsi(std::uint8_t byte, std::string& keys);
  void FinishCsi(std::uint8_t final_byte, std::string& keys);
  void FeedSs3(std::uint8_t byte, std::string& keys);

  State state_ = State::kText;
  // Parameter bytes of the open CSI or SS3 sequence (capped: only the first number counts).
  std::string parameters_;
  bool sequence_has_intermediate_ = false;
  // ESC ESC came: the open escape or sequence is held with Alt (rxvt's Alt-F1 is ESC ESC [ 11 ~).
  bool alt_ = false;
  // Alt with a character that is not ASCII: DOS gives no key for it, so it is dropped.
  bool drop_character_ = false;
  char32_t code_point_ = 0;
  char32_t code_point_minimum_ = 0;
  int utf8_remaining_ = 0;
  bool after_carriage_return_ = false;
};

}  // namespace quilbex::console
