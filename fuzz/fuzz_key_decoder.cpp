// Fuzz target: any byte stream from the terminal decodes, in any split across reads and
// with timeouts between them, into keys the keyboard knows, and typed text never turns
// into a control key.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "support/scan_code_tables.h"

namespace {

using quilbex::testing::IsKnownScanCode;
namespace control = quilbex::console::control;

// The keys as a DOS program reads them: 0 is always followed by a scan code of the DOS
// tables (modifiers and Alt keys included). A 0x7F is the house glyph typed, since the
// terminal's DEL arrives as Backspace.
void CheckKeys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto key = static_cast<std::uint8_t>(keys[i]);
    if (key == control::kNoCharacter) {
      if (i + 1 >= keys.size()) std::abort();
      if (!IsKnownScanCode(static_cast<std::uint8_t>(keys[i + 1]))) std::abort();
      ++i;
      continue;
    }
  }
}

// Ctrl-J reaches the program as the control key it is on DOS, but the LF of a terminal
// that sends Enter as CR LF never does: at most one LF key for each LF typed alone.
std::size_t LoneLineFeeds(std::string_view stream) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (stream[i] == '\n' && (i == 0 || stream[i - 1] != '\r')) ++count;
  }
  return count;
}

// Printable ASCII and UTF-8 only: what a person types or pastes as text.
bool IsTypedText(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == control::kDelete) return false;
  }
  return true;
}

bool HasControlKey(const std::string& keys) {
  for (char c : keys) {
    auto key = static_cast<std::uint8_t>(c);
    if (key == control::kNoCharacter || key == control::kCtrlC || key == control::kBackspace ||
        key == control::kLineFeed || key == control::kCarriageReturn ||
        key == control::kEscape) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses how the stream is cut into reads; the rest is the stream.
  const std::uint8_t cut = data[0];
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  quilbex::console::KeyDecoder whole;
  std::string whole_keys = whole.Feed(stream);
  whole_keys += whole.Timeout();
  CheckKeys(whole_keys);
  if (whole.Pending()) std::abort();
  // Every key comes from at least one byte of the stream; a NUL (Ctrl-@) alone gives two
  // key bytes, 0 and its scan code.
  const std::size_t key_bytes_bound =
      stream.size() + static_cast<std::size_t>(std::count(stream.begin(), stream.end(), '\0'));
  if (whole_keys.size() > key_bytes_bound) std::abort();
  if (static_cast<std::size_t>(std::count(whole_keys.begin(), whole_keys.end(), '\n')) >
      LoneLineFeeds(stream)) {
    std::abort();
  }

  // Fed in pieces, the same keys come out: a sequence stays open across reads.
  const std::size_t piece_bytes = (cut & 0x0F) + 1;
  const bool timeouts = (cut & 0x10) != 0;
  quilbex::console::KeyDecoder pieces;
  std::string piece_keys;
  for (std::size_t at = 0; at < stream.size(); at += piece_bytes) {
    piece_keys += pieces.Feed(stream.substr(at, piece_bytes));
    if (timeouts) {
      // A pause between reads: afterwards no sequence is open.
      piece_keys += pieces.Timeout();
      if (pieces.Pending()) std::abort();
    }
  }
  piece_keys += pieces.Timeout();
  CheckKeys(piece_keys);
  if (pieces.Pending()) std::abort();
  if (piece_keys.size() > key_bytes_bound) std::abort();
  if (!timeouts && piece_keys != whole_keys) std::abort();

  // Typed or pasted text holds no escape sequence, so no glyph in it may read as Ctrl-C,
  // Enter, Backspace or Escape.
  if (IsTypedText(stream) && HasControlKey(whole_keys)) std::abort();
  return 0;
}
