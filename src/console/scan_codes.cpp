// The DOS scan code tables: keys without a character by modifier, and Alt with a typed key.
#include "console/scan_codes.h"

#include <string_view>

#include "base/ascii.h"

namespace quilbex::console {

namespace {

// Alt with the key that types `character`: the scan code of that key on a US keyboard.
struct AltKey {
  const char* name;  // the key's DOS name
  char character;
  std::uint8_t scan_code;
};

// clang-format off
constexpr AltKey kAltKeys[] = {
    {"Alt-Q", 'Q', 16}, {"Alt-W", 'W', 17}, {"Alt-E", 'E', 18}, {"Alt-R", 'R', 19},
    {"Alt-T", 'T', 20}, {"Alt-Y", 'Y', 21}, {"Alt-U", 'U', 22}, {"Alt-I", 'I', 23},
    {"Alt-O", 'O', 24}, {"Alt-P", 'P', 25}, {"Alt-[", '[', 26}, {"Alt-]", ']', 27},
    {"Alt-A", 'A', 30}, {"Alt-S", 'S', 31}, {"Alt-D", 'D', 32}, {"Alt-F", 'F', 33},
    {"Alt-G", 'G', 34}, {"Alt-H", 'H', 35}, {"Alt-J", 'J', 36}, {"Alt-K", 'K', 37},
    {"Alt-L", 'L', 38}, {"Alt-;", ';', 39}, {"Alt-'", '\'', 40}, {"Alt-`", '`', 41},
    {"Alt-\\", '\\', 43}, {"Alt-Z", 'Z', 44}, {"Alt-X", 'X', 45}, {"Alt-C", 'C', 46},
    {"Alt-V", 'V', 47}, {"Alt-B", 'B', 48}, {"Alt-N", 'N', 49}, {"Alt-M", 'M', 50},
    {"Alt-,", ',', 51}, {"Alt-.", '.', 52}, {"Alt-/", '/', 53},
    {"Alt-1", '1', 120}, {"Alt-2", '2', 121}, {"Alt-3", '3', 122}, {"Alt-4", '4', 123},
    {"Alt-5", '5', 124}, {"Alt-6", '6', 125}, {"Alt-7", '7', 126}, {"Alt-8", '8', 127},
    {"Alt-9", '9', 128}, {"Alt-0", '0', 129}, {"Alt--", '-', 130}, {"Alt-=", '=', 131},
};
// clang-format on

}  // namespace

// clang-format off
const ModifiedKey kModifiedKeys[22] = {
    // name      plain shift ctrl  alt
    {"F1",        59,   84,   94,  104},
    {"F2",        60,   85,   95,  105},
    {"F3",        61,   86,   96,  106},
    {"F4",        62,   87,   97,  107},
    {"F5",        63,   88,   98,  108},
    {"F6",        64,   89,   99,  109},
    {"F7",        65,   90,  100,  110},
    {"F8",        66,   91,  101,  111},
    {"F9",        67,   92,  102,  112},
    {"F10",       68,   93,  103,  113},
    {"Home",      71,   71,  119,  151},
    {"Up",        72,   72,  141,  152},
    {"PgUp",      73,   73,  132,  153},
    {"Left",      75,   75,  115,  155},
    {"Right",     77,   77,  116,  157},
    {"End",       79,   79,  117,  159},
    {"Down",      80,   80,  145,  160},
    {"PgDn",      81,   81,  118,  161},
    {"Ins",       82,   82,  146,  162},
    {"Del",       83,   83,  147,  163},
    {"F11",      133,  135,  137,  139},
    {"F12",      134,  136,  138,  140},
};
// clang-format on

Modifier ModifierOf(bool shift, bool ctrl, bool alt) {
  if (alt) return Modifier::kAlt;
  if (ctrl) return Modifier::kCtrl;
  if (shift) return Modifier::kShift;
  return Modifier::kNone;
}

std::optional<std::uint8_t> ScanCodeWith(std::uint8_t plain_scan_code, Modifier modifier) {
  for (const ModifiedKey& key : kModifiedKeys) {
    if (key.plain != plain_scan_code) continue;
    switch (modifier) {
      case Modifier::kNone: return key.plain;
      case Modifier::kShift: return key.shift;
      case Modifier::kCtrl: return key.ctrl;
      case Modifier::kAlt: return key.alt;
    }
  }
  return std::nullopt;
}

std::optional<std::uint8_t> AltScanCode(char character) {
  // Alt takes the key, not the character: Alt-Shift-a is Alt-A, Alt-! is Alt-1.
  constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
  constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";
  character = base::UpperAscii(character);
  if (std::size_t at = kShifted.find(character); at != std::string_view::npos) {
    character = kUnshifted[at];
  }
  for (const AltKey& key : kAltKeys) {
    if (key.character == character) return key.scan_code;
  }
  return std::nullopt;
}

}  // namespace quilbex::console
