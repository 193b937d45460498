// The DOS scan code tables: codes by modifier, Alt with typed keys, and which codes exist.
#include "console/scan_codes.h"
#include "support/scan_code_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quilbex::console {
namespace {

using testing::IsKnownScanCode;

// Checks the scan code functions against codes written out by hand. ModifierOf reduces the held
// modifier keys to one, ScanCodeWith applies that to the plain code of a function or cursor key,
// and AltScanCode covers typed characters. The last test gathers the codes from the key table, the
// Alt characters and a few control keys, and compares that set with IsKnownScanCode for each byte
// value.
struct ModifierCase {
  const char* name;
  std::uint8_t plain;
  Modifier modifier;
  std::uint8_t code;
};

TEST(ScanCodes, KeysWithModifiersGiveTheBiosCodes) {
  // F1 to F10 form one block per modifier, starting at 84, 94 and 104, so Shift-F10 is 84 + 9 =
  // 93. F11 and F12 lie outside these blocks at 133 to 140. Shift with a cursor key has no code of
  // its own and gives the plain one.
  const ModifierCase cases[] = {
      {"F1", scan::kF1, Modifier::kNone, 59},       {"Shift-F1", scan::kF1, Modifier::kShift, 84},
      {"Shift-F10", scan::kF10, Modifier::kShift, 93}, {"Ctrl-F1", scan::kF1, Modifier::kCtrl, 94},
      {"Ctrl-F10", scan::kF10, Modifier::kCtrl, 103}, {"Alt-F1", scan::kF1, Modifier::kAlt, 104},
      {"Alt-F10", scan::kF10, Modifier::kAlt, 113},  {"F11", scan::kF11, Modifier::kNone, 133},
      {"F12", scan::kF12, Modifier::kNone, 134},     {"Shift-F11", scan::kF11, Modifier::kShift, 135},
      {"Shift-F12", scan::kF12, Modifier::kShift, 136}, {"Ctrl-F11", scan::kF11, Modifier::kCtrl, 137},
      {"Ctrl-F12", scan::kF12, Modifier::kCtrl, 138}, {"Alt-F11", scan::kF11, Modifier::kAlt, 139},
      {"Alt-F12", scan::kF12, Modifier::kAlt, 140},
      {"Ctrl-Left", scan::kLeft, Modifier::kCtrl, 115},
      {"Ctrl-Right", scan::kRight, Modifier::kCtrl, 116},
      {"Ctrl-End", scan::kEnd, Modifier::kCtrl, 117},
      {"Ctrl-PgDn", scan::kPageDown, Modifier::kCtrl, 118},
      {"Ctrl-Home", scan::kHome, Modifier::kCtrl, 119},
      {"Ctrl-PgUp", scan::kPageUp, Modifier::kCtrl, 132},
      {"Shift-Home is Home", scan::kHome, Modifier::kShift, scan::kHome},
      {"Shift-Delete is Delete", scan::kDelete, Modifier::kShift, scan::kDelete},
  };
  for (const ModifierCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScanCodeWith(c.plain, c.modifier), c.code);
  }
  EXPECT_EQ(ScanCodeWith(84, Modifier::kCtrl), std::nullopt);  // not a plain code
}

// The arguments are Shift, Ctrl and Alt in that order. A key has one code per modifier, so when
// several are held the strongest decides.
TEST(ScanCodes, AltComesBeforeCtrlBeforeShift) {
  EXPECT_EQ(ModifierOf(false, false, false), Modifier::kNone);
  EXPECT_EQ(ModifierOf(true, false, false), Modifier::kShift);
  EXPECT_EQ(ModifierOf(true, true, false), Modifier::kCtrl);
  EXPECT_EQ(ModifierOf(true, true, true), Modifier::kAlt);
  EXPECT_EQ(ModifierOf(false, true, true), Modifier::kAlt);
}

TEST(ScanCodes, AltWithLettersAndDigitsFollowsTheKeyboardRows) {
  // Each row of a US keyboard numbers its keys from left to right.
  const struct {
    std::string keys;
    std::uint8_t first;
  } rows[] = {{"QWERTYUIOP[]", 16}, {"ASDFGHJKL;'`", 30}, {"ZXCVBNM,./", 44},
              {"1234567890-=", 120}};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      SCOPED_TRACE(std::string("Alt-") + row.keys[i]);
      // The position in the row is the distance from its first code: P is the tenth key of the top
      // row, so Alt-P is 16 + 9 = 25.
      EXPECT_EQ(AltScanCode(row.keys[i]), row.first + i);
    }
  }
  // The backslash belongs to none of the rows above: the middle one ends at 41 and the bottom one
  // starts at 44.
  EXPECT_EQ(AltScanCode('\\'), 43);
  EXPECT_EQ(AltScanCode('q'), 16);
  EXPECT_EQ(AltScanCode('?'), 53);  // Alt-Shift-/ is Alt-/
  EXPECT_EQ(AltScanCode(' '), std::nullopt);
  EXPECT_EQ(AltScanCode('\t'), std::nullopt);
}

TEST(ScanCodes, EveryCodeOfTheTablesIsKnownAndOnlyThose) {
  std::set<int> codes;
  for (const ModifiedKey& key : kModifiedKeys) {
    SCOPED_TRACE(key.name);
    // The set already holds the modified codes of the earlier keys too, so this also fails if a
    // plain code equals one of those.
    EXPECT_EQ(codes.count(key.plain), 0u) << "each plain code once";
    for (std::uint8_t code : {key.plain, key.shift, key.ctrl, key.alt}) codes.insert(code);
  }
  // The range leaves out the space, which has no Alt code.
  for (char c = '!'; c <= '~'; ++c) {
    if (std::optional<std::uint8_t> code = AltScanCode(c)) codes.insert(*code);
  }
  // These come from keys outside both tables: Alt-Escape, Ctrl-@, Alt-Backspace, Shift-Tab,
  // Alt-Enter and Alt-Tab.
  for (int code : {1, 3, 14, 15, 28, 165}) {
    EXPECT_EQ(codes.count(code), 0u) << code << ": a control key's code is no other key's";
    codes.insert(code);
  }
  // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(IsKnownScanCode(static_cast<std::uint8_t>(code)), codes.count(code) == 1);
  }
  EXPECT_FALSE(IsKnownScanCode(0));
  EXPECT_TRUE(IsKnownScanCode(113));
}

}  // namespace
}  // namespace quilbex::console
