// The DOS scan codes of the keys without a character, with Shift, Ctrl and Alt as the PC
// BIOS gives them: the codes every keyboard of the platform layer hands to the menus.
#pragma once

#include <cstdint>
#include <optional>

namespace quilbex::console {

namespace scan {
constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
// Control keys that give a code of their own with a modifier, as the BIOS gives them;
// the plain keys give their character (Escape 27, Backspace 8, Tab 9, Enter 13).
constexpr std::uint8_t kAltEscape = 1;
constexpr std::uint8_t kCtrlAt = 3;  // Ctrl-@ (Ctrl-2), which a terminal sends as NUL
constexpr std::uint8_t kAltBackspace = 14;
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kAltEnter = 28;
constexpr std::uint8_t kAltTab = 165;
inline constexpr std::uint8_t kControlKeyCodes[] = {kAltEscape,   kCtrlAt,   kAltBackspace,
                                                    kShiftTab,    kAltEnter, kAltTab};
}  // namespace scan

// The one modifier whose codes a key gives. With several held, the BIOS takes Alt before
// Ctrl before Shift (Ctrl-Shift-F1 is Ctrl-F1), and so does ModifierOf.
enum class Modifier { kNone, kShift, kCtrl, kAlt };

Modifier ModifierOf(bool shift, bool ctrl, bool alt);

// One key without a character and its codes with each modifier. Shift with a cursor or
// editing key gives the plain key's code, as the grey keys of a DOS keyboard do.
struct ModifiedKey {
  const char* name;  // the key's DOS name
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// Every row of the table, in the order of the plain codes.
extern const ModifiedKey kModifiedKeys[22];

// The code of the key whose plain code is `plain_scan_code` with `modifier`; nothing for a
// code the table does not hold.
std::optional<std::uint8_t> ScanCodeWith(std::uint8_t plain_scan_code, Modifier modifier);

// Alt with a typed character: letters of either case, digits and the punctuation keys that
// have an Alt code; nothing for other characters (Alt-Space gives the space itself).
std::optional<std::uint8_t> AltScanCode(char character);

}  // namespace quilbex::console
