// Windows console key events to DOS key bytes.
#include "console/console_key.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "support/scripted_keyboard.h"

namespace quilbex::console {
namespace {

using quilbex::testing::Key;

using namespace console_keys;

// Virtual-key codes as the console gives them.
constexpr std::uint16_t kVkF1 = 0x70, kVkF10 = 0x79, kVkF11 = 0x7A, kVkF12 = 0x7B;
// These are Windows virtual-key codes, which say which key it was and not what it types. They are
// the same for the separate cursor keys and the keypad ones; only the kEnhancedKey flag tells
// those apart.
constexpr std::uint16_t kVkHome = 0x24, kVkEnd = 0x23, kVkPgUp = 0x21, kVkPgDn = 0x22;
constexpr std::uint16_t kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr std::uint16_t kVkIns = 0x2D, kVkDel = 0x2E, kVkReturn = 0x0D, kVkBack = 0x08;
// kVkShift, kVkControl and kVkAlt name the modifier as the key that was pressed. They are not the
// kShift, kLeftCtrl or kLeftAlt bits, which say what was held during an event.
constexpr std::uint16_t kVkEscape = 0x1B, kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12;

// An empty keys means that the event must give no key at all. A key that starts with a 0 byte has
// to come from Key(), because a plain literal would end at that 0.
struct EventCase {
  const char* name;
  ConsoleKeyEvent event;
  std::string keys;
};

// Sets only these four fields; key_down and repeat_count keep the defaults of ConsoleKeyEvent,
// which the tables count on to mean one press. A character or scan code of 0 stands for a console
// that reports none.
ConsoleKeyEvent Press(std::uint16_t virtual_key, char32_t character = 0, std::uint32_t modifiers = 0,
                      std::uint16_t scan_code = 0) {
  ConsoleKeyEvent event;
  event.virtual_key = virtual_key;
  event.character = character;
  event.modifiers = modifiers;
  event.scan_code = scan_code;
  return event;
}


// The array is taken by reference so that N is deduced and a table can grow without a count to
// update.
template <std::size_t N>
void ExpectEvents(const EventCase (&cases)[N]) {
  for (const EventCase& c : cases) {
    // All cases fail on the same line below, so the trace is what names the one at fault.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeConsoleKey(c.event), c.keys);
  }
}

TEST(ConsoleKey, FunctionAndCursorKeysGiveTheirDosScanCodes) {
  // F11 and F12 show that the event's scan code can't simply be passed on: they arrive with 87 and
  // 88, but DOS gives 133 and 134, and 87 and 88 already mean Shift-F4 and Shift-F5.
  const EventCase cases[] = {
      {"F1", Press(kVkF1, 0, 0, 59), Key(scan::kF1)},
      {"F10", Press(kVkF10, 0, 0, 68), Key(scan::kF10)},
      {"F11", Press(kVkF11, 0, 0, 87), Key(133)},
      {"F12", Press(kVkF12, 0, 0, 88), Key(134)},
      {"Home", Press(kVkHome, 0, kEnhancedKey), Key(scan::kHome)},
      {"Up", Press(kVkUp), Key(scan::kUp)},
      {"PgUp", Press(kVkPgUp), Key(scan::kPageUp)},
      {"Left", Press(kVkLeft), Key(scan::kLeft)},
      {"Right", Press(kVkRight), Key(scan::kRight)},
      {"End", Press(kVkEnd), Key(scan::kEnd)},
      {"Down", Press(kVkDown), Key(scan::kDown)},
      {"PgDn", Press(kVkPgDn), Key(scan::kPageDown)},
      {"Ins", Press(kVkIns), Key(scan::kInsert)},
      {"Del", Press(kVkDel), Key(scan::kDelete)},
      // A console that gives no scan code (Wine's in a terminal) still gives the key.
      {"F5 without a scan code", Press(0x74), Key(63)},
  };
  ExpectEvents(cases);
}

TEST(ConsoleKey, ModifiedKeysGiveTheFormsADosKeyboardGives) {
  // F1 to F10 run in blocks of ten: Shift from 84, Ctrl from 94, Alt from 104, so Alt-F10 is 104 +
  // 9 = 113. F11 and F12 go in pairs instead, from 133 plain to 139 with Alt. The cursor keys
  // follow no such step and need a code for each.
  const EventCase cases[] = {
      {"Shift-F1", Press(kVkF1, 0, kShift), Key(84)},
      {"Shift-F10", Press(kVkF10, 0, kShift), Key(93)},
      {"Ctrl-F1", Press(kVkF1, 0, kLeftCtrl), Key(94)},
      {"Ctrl-F10", Press(kVkF10, 0, kRightCtrl), Key(103)},
      {"Alt-F1", Press(kVkF1, 0, kLeftAlt), Key(104)},
      {"Alt-F10", Press(kVkF10, 0, kLeftAlt), Key(113)},
      {"Shift-F11", Press(kVkF11, 0, kShift), Key(135)},
      {"Shift-F12", Press(kVkF12, 0, kShift), Key(136)},
      {"Ctrl-F11", Press(kVkF11, 0, kLeftCtrl), Key(137)},
      {"Ctrl-F12", Press(kVkF12, 0, kLeftCtrl), Key(138)},
      {"Alt-F11", Press(kVkF11, 0, kLeftAlt), Key(139)},
      {"Alt-F12", Press(kVkF12, 0, kRightAlt), Key(140)},
      {"Alt wins over Ctrl and Shift", Press(kVkF1, 0, kLeftAlt | kLeftCtrl | kShift), Key(104)},
      {"Ctrl wins over Shift", Press(kVkF1, 0, kLeftCtrl | kShift), Key(94)},
      {"Ctrl-Left", Press(kVkLeft, 0, kLeftCtrl), Key(115)},
      {"Ctrl-Right", Press(kVkRight, 0, kLeftCtrl), Key(116)},
      {"Ctrl-End", Press(kVkEnd, 0, kLeftCtrl), Key(117)},
      {"Ctrl-PgDn", Press(kVkPgDn, 0, kLeftCtrl), Key(118)},
      {"Ctrl-Home", Press(kVkHome, 0, kLeftCtrl), Key(119)},
      {"Ctrl-PgUp", Press(kVkPgUp, 0, kRightCtrl), Key(132)},
      {"Shift-Up keeps Up", Press(kVkUp, 0, kShift), Key(scan::kUp)},
      {"Num Lock and Caps Lock change nothing", Press(kVkF1, 0, 0x20 | 0x80), Key(scan::kF1)},
  };
  ExpectEvents(cases);
}

TEST(ConsoleKey, AltWithALetterOrDigitGivesItsScanCode) {
  // A letter's DOS code is its scan code, but the top row is moved up by 118: Alt-1 has scan code
  // 2 and gives 120, Alt-= has 13 and gives 131. Right Alt alone still counts as Alt; only
  // together with Left Ctrl and a character does it type.
  const EventCase cases[] = {
      {"Alt-Q by its scan code", Press('Q', U'q', kLeftAlt, 16), Key(16)},
      {"Alt-A by its scan code", Press('A', U'a', kLeftAlt, 30), Key(30)},
      {"Alt-M without a scan code", Press('M', U'm', kLeftAlt), Key(50)},
      {"Alt-Z without a scan code", Press('Z', U'z', kRightAlt), Key(44)},
      {"Alt-1", Press('1', U'1', kLeftAlt, 2), Key(120)},
      {"Alt-9", Press('9', U'9', kLeftAlt, 10), Key(128)},
      {"Alt-0", Press('0', U'0', kLeftAlt, 11), Key(129)},
      {"Alt--", Press(0xBD, U'-', kLeftAlt, 12), Key(130)},
      {"Alt-=", Press(0xBB, U'=', kLeftAlt, 13), Key(131)},
      // AltGr (Right Alt with Left Ctrl) types characters: @ on a German keyboard.
      {"AltGr-Q types @", Press('Q', U'@', kRightAlt | kLeftCtrl, 16), "@"},
  };
  ExpectEvents(cases);
}

// The control keys that have a code of their own with a modifier give it as the
// terminal's decoder does, so a typed line ignores them on both.
TEST(ConsoleKey, ControlKeysWithAModifierGiveTheirDosScanCodes) {
  // The modifier has to be looked at before the character: Alt-Enter also carries '\r', which
  // would end a typed line. Ctrl-2 carries character 0, so only its virtual key tells it from a
  // key with nothing to give.
  const EventCase cases[] = {
      {"Alt-Enter", Press(kVkReturn, U'\r', kLeftAlt), Key(scan::kAltEnter)},
      {"Alt-Backspace", Press(kVkBack, U'\b', kLeftAlt), Key(scan::kAltBackspace)},
      {"Alt-Tab", Press(0x09, U'\t', kLeftAlt), Key(scan::kAltTab)},
      {"Alt-Escape", Press(kVkEscape, 0x1B, kLeftAlt), Key(scan::kAltEscape)},
      {"Shift-Tab", Press(0x09, U'\t', kShift), Key(scan::kShiftTab)},
      {"Ctrl-@ (Ctrl-2)", Press('2', 0, kLeftCtrl), Key(scan::kCtrlAt)},
      {"Ctrl-Shift-2 is Ctrl-@", Press('2', 0, kRightCtrl | kShift), Key(scan::kCtrlAt)},
      // AltGr types characters: no Alt form.
      {"AltGr-2 types its character", Press('2', U'\u00B2', kRightAlt | kLeftCtrl), "\xFD"},
      {"Ctrl-Tab stays Tab", Press(0x09, U'\t', kLeftCtrl), "\t"},
  };
  ExpectEvents(cases);
}

TEST(ConsoleKey, CharactersBecomeTheirCodePage437Bytes) {
  // Virtual key 0 leaves the character alone to decide. Where both are present the key matters
  // too: Ctrl-Enter and Ctrl-J both carry '\n', and only the virtual key makes the first one
  // Enter. The heart and the note would be bytes 3 and 13 in code page 437, the same as Ctrl-C and
  // Enter.
  const EventCase cases[] = {
      {"letter", Press('A', U'a'), "a"},
      {"shifted letter", Press('A', U'A', kShift), "A"},
      {"e acute", Press(0, U'é'), "\x82"},
      {"full block pasted", Press(0, U'█'), "\xDB"},
      {"pound", Press(0, U'£'), "\x9C"},
      {"Enter", Press(kVkReturn, U'\r'), "\r"},
      {"Ctrl-Enter is Enter", Press(kVkReturn, U'\n', kLeftCtrl), "\r"},
      {"Ctrl-J is a control key, not Enter", Press('J', U'\n', kLeftCtrl), "\n"},
      {"Backspace", Press(kVkBack, U'\b'), "\b"},
      {"Ctrl-Backspace is Backspace", Press(kVkBack, 0x7F, kLeftCtrl), "\b"},
      {"Escape", Press(kVkEscape, 0x1B), "\x1b"},
      {"Ctrl-C as a key", Press('C', 3, kLeftCtrl), "\x03"},
      {"Tab", Press(0x09, U'\t'), "\t"},
      // Glyphs that stand on control bytes are no keys: a pasted heart is no Ctrl-C.
      {"heart", Press(0, U'♥'), ""},
      {"note on Enter", Press(0, U'♪'), ""},
      {"no code page 437 byte", Press(0, U'€'), ""},
      {"outside the first plane", Press(0, U'\U0001F600'), ""},
  };
  ExpectEvents(cases);
}

TEST(ConsoleKey, ReleasesModifiersAndRepeats) {
  ConsoleKeyEvent released = Press('A', U'a');
  // The release still carries 'a', so a decoder that looked only at the character would type each
  // letter twice.
  released.key_down = false;
  ConsoleKeyEvent repeated = Press(kVkDown);
  // The count repeats the whole key: three times the pair of 0 and scan code, six bytes in all.
  repeated.repeat_count = 3;
  ConsoleKeyEvent typed_twice = Press('X', U'x');
  typed_twice.repeat_count = 2;
  // Alt let go after digits on the keypad: the composed character comes with the release.
  ConsoleKeyEvent composed = Press(kVkAlt, U'é');
  // This is the one release in the table that gives a key. Its character sets it apart from the
  // plain release of Alt below, which carries 0 and must stay silent.
  composed.key_down = false;
  ConsoleKeyEvent alt_released = Press(kVkAlt);
  alt_released.key_down = false;
  const EventCase cases[] = {
      {"released", released, ""},
      {"Shift alone", Press(kVkShift, 0, kShift), ""},
      {"Ctrl alone", Press(kVkControl, 0, kLeftCtrl), ""},
      {"Alt alone", Press(kVkAlt, 0, kLeftAlt), ""},
      {"Down three times", repeated, Key(scan::kDown) + Key(scan::kDown) + Key(scan::kDown)},
      {"x twice", typed_twice, "xx"},
      {"Alt and keypad digits", composed, "\x82"},
      {"Alt let go", alt_released, ""},
      {"a key with nothing to give", Press(0x2C /*Print Screen*/), ""},
  };
  ExpectEvents(cases);
}

}  // namespace
}  // namespace quilbex::console
