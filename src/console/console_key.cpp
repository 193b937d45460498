// Windows console key events as DOS key bytes.
#include "console/console_key.h"

#include <algorithm>
#include <optional>

#include "base/cp437.h"
#include "console/keyboard.h"

namespace quilbex::console {

namespace {

using namespace console_keys;

// The DOS scan codes of a key without a character, by its form. Virtual-key codes as the
// console gives them (VK_F1 is 0x70, VK_HOME 0x24, ...). 0: the form gives the plain key.
struct FunctionKey {
  std::uint16_t virtual_key;
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr FunctionKey kFunctionKeys[] = {
    // key       plain shift ctrl alt
    {0x70 /*F1*/, 59, 84, 94, 104},    {0x71 /*F2*/, 60, 85, 95, 105},
    {0x72 /*F3*/, 61, 86, 96, 106},    {0x73 /*F4*/, 62, 87, 97, 107},
    {0x74 /*F5*/, 63, 88, 98, 108},    {0x75 /*F6*/, 64, 89, 99, 109},
    {0x76 /*F7*/, 65, 90, 100, 110},   {0x77 /*F8*/, 66, 91, 101, 111},
    {0x78 /*F9*/, 67, 92, 102, 112},   {0x79 /*F10*/, 68, 93, 103, 113},
    {0x7A /*F11*/, 133, 135, 137, 139}, {0x7B /*F12*/, 134, 136, 138, 140},
    {0x24 /*Home*/, 71, 0, 119, 0},    {0x26 /*Up*/, 72, 0, 0, 0},
    {0x21 /*PgUp*/, 73, 0, 132, 0},    {0x25 /*Left*/, 75, 0, 115, 0},
    {0x27 /*Right*/, 77, 0, 116, 0},   {0x23 /*End*/, 79, 0, 117, 0},
    {0x28 /*Down*/, 80, 0, 0, 0},      {0x22 /*PgDn*/, 81, 0, 118, 0},
    {0x2D /*Ins*/, 82, 0, 0, 0},       {0x2E /*Del*/, 83, 0, 0, 0},
};

// Alt with a letter gives the letter key's scan code, with a top-row digit 120 (1) to
// 129 (0), with - and = 130 and 131, as a DOS keyboard does.
constexpr std::uint8_t kLetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};
constexpr std::uint16_t kVirtualKeyMinus = 0xBD;
constexpr std::uint16_t kVirtualKeyEquals = 0xBB;

constexpr std::uint16_t kModifierVirtualKeys[] = {
    0x10, 0x11, 0x12,  // Shift, Ctrl, Alt
    0x14, 0x90, 0x91,  // Caps Lock, Num Lock, Scroll Lock
    0x5B, 0x5C, 0x5D,  // the Windows and menu keys
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,  // left and right Shift, Ctrl, Alt
};

bool IsAltGr(std::uint32_t modifiers) {
  return (modifiers & kRightAlt) != 0 && (modifiers & kLeftCtrl) != 0;
}
bool HasAlt(std::uint32_t modifiers) {
  return (modifiers & (kLeftAlt | kRightAlt)) != 0 && !IsAltGr(modifiers);
}
bool HasCtrl(std::uint32_t modifiers) {
  return (modifiers & (kLeftCtrl | kRightCtrl)) != 0 && !IsAltGr(modifiers);
}

std::string ScanKey(std::uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

std::optional<std::string> FunctionKeyBytes(const ConsoleKeyEvent& event) {
  const FunctionKey* key = std::find_if(std::begin(kFunctionKeys), std::end(kFunctionKeys),
                                        [&](const FunctionKey& k) { return k.virtual_key == event.virtual_key; });
  if (key == std::end(kFunctionKeys)) return std::nullopt;
  // As on DOS, Alt wins over Ctrl, and Ctrl over Shift.
  std::uint8_t form = 0;
  if (HasAlt(event.modifiers)) form = key->alt;
  else if (HasCtrl(event.modifiers)) form = key->ctrl;
  else if ((event.modifiers & kShift) != 0) form = key->shift;
  return ScanKey(form != 0 ? form : key->plain);
}

std::optional<std::string> AltKeyBytes(const ConsoleKeyEvent& event) {
  const std::uint16_t vk = event.virtual_key;
  if (vk >= 'A' && vk <= 'Z') {
    // The key's own scan code where the console has it: the key where a DOS keyboard has it.
    const bool own_code = event.scan_code >= 16 && event.scan_code <= 50;
    return ScanKey(own_code ? static_cast<std::uint8_t>(event.scan_code) : kLetterScanCodes[vk - 'A']);
  }
  if (vk >= '1' && vk <= '9') return ScanKey(static_cast<std::uint8_t>(120 + (vk - '1')));
  if (vk == '0') return ScanKey(129);
  if (vk == kVirtualKeyMinus) return ScanKey(130);
  if (vk == kVirtualKeyEquals) return ScanKey(131);
  return std::nullopt;
}

// Control keys whose form with one modifier is a scan code of its own, as the terminal's
// key decoder gives them too: a typed line ignores them, where Alt-Enter read as Enter
// would end it and Shift-Tab read as Tab would split its token.
struct ControlKeyForm {
  std::uint16_t virtual_key;
  Modifier held;
  std::uint8_t scan_code;
};
constexpr ControlKeyForm kControlKeyForms[] = {
    {0x0D /*Enter*/, Modifier::kAlt, scan::kAltEnter},
    {0x08 /*Backspace*/, Modifier::kAlt, scan::kAltBackspace},
    {0x09 /*Tab*/, Modifier::kAlt, scan::kAltTab},
    {0x1B /*Escape*/, Modifier::kAlt, scan::kAltEscape},
    {0x09 /*Tab*/, Modifier::kShift, scan::kShiftTab},
    {'2' /*Ctrl-@*/, Modifier::kCtrl, scan::kCtrlAt},
};

std::optional<std::string> ControlKeyBytes(const ConsoleKeyEvent& event) {
  const Modifier held = ModifierOf((event.modifiers & kShift) != 0, HasCtrl(event.modifiers),
                                   HasAlt(event.modifiers));
  for (const ControlKeyForm& form : kControlKeyForms) {
    if (form.virtual_key == event.virtual_key && form.held == held) return ScanKey(form.scan_code);
  }
  return std::nullopt;
}

// Bytes that act as keys rather than characters: a typed glyph that stands on one of them
// (the heart on Ctrl-C, the note on Enter) has no key of its own.
bool IsControlKey(std::uint8_t byte) {
  return byte == control::kNoCharacter || byte == control::kCtrlC ||
         byte == control::kBackspace || byte == control::kLineFeed ||
         byte == control::kCarriageReturn || byte == control::kEscape;
}

std::string CharacterBytes(const ConsoleKeyEvent& event) {
  const char32_t character = event.character;
  // Ctrl-Enter is Enter; Ctrl-J, the same character, is a control key as on DOS.
  constexpr std::uint16_t kVirtualKeyEnter = 0x0D;
  if (character == control::kLineFeed && event.virtual_key == kVirtualKeyEnter) {
    return std::string(1, char(control::kCarriageReturn));
  }
  if (character == control::kDelete) return std::string(1, char(control::kBackspace));   // Ctrl-Backspace
  if (character < 0x20) return std::string(1, static_cast<char>(character));
  std::optional<std::uint8_t> byte = base::CodePointToCp437(character);
  if (!byte || IsControlKey(*byte)) return {};
  return std::string(1, static_cast<char>(*byte));
}

}  // namespace

std::string DecodeConsoleKey(const ConsoleKeyEvent& event) {
  // Alt held while digits are typed on the keypad composes a character, given when Alt
  // is let go.
  constexpr std::uint16_t kVirtualKeyAlt = 0x12;
  if (!event.key_down && !(event.virtual_key == kVirtualKeyAlt && event.character != 0)) return {};
  if (std::find(std::begin(kModifierVirtualKeys), std::end(kModifierVirtualKeys),
                event.virtual_key) != std::end(kModifierVirtualKeys) &&
      event.key_down) {
    return {};
  }
  std::string once;
  if (std::optional<std::string> function = FunctionKeyBytes(event)) {
    once = *function;
  } else if (std::optional<std::string> control = ControlKeyBytes(event)) {
    once = *control;
  } else if (std::optional<std::string> alt = HasAlt(event.modifiers) && event.key_down
                                                  ? AltKeyBytes(event)
                                                  : std::nullopt) {
    once = *alt;
  } else if (event.character != 0) {
    once = CharacterBytes(event);
  }
  std::string keys;
  const int repeats = std::clamp<int>(event.repeat_count, 1, 64);
  for (int i = 0; i < repeats; ++i) keys += once;
  return keys;
}

}  // namespace quilbex::console
