// Decoding terminal key sequences and typed UTF-8 into DOS key bytes.
#include "console/key_decoder.h"

#include <optional>

#include "base/cp437.h"
#include "console/keyboard.h"

namespace quilbex::console {

namespace {

using control::kBackspace;
using control::kCarriageReturn;
using control::kDelete;
using control::kEscape;
using control::kLineFeed;
constexpr std::size_t kMaxParameterBytes = 16;

// Numbered keys, ESC [ n ~: vt220 and xterm (1..6, 11..24), rxvt (7 Home, 8 End),
// the Linux console and tmux/screen (1 Home, 4 End). rxvt and the Linux console send
// Shift-F3..F10 as 25..34; their Shift-F1 and Shift-F2 are 23 and 24, which read as F11
// and F12, the keys that send them unshifted.
struct NumberedKey {
  int number;
  std::uint8_t scan_code;
  bool shifted = false;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, scan::kHome},         {2, scan::kInsert},       {3, scan::kDelete},
    {4, scan::kEnd},          {5, scan::kPageUp},       {6, scan::kPageDown},
    {7, scan::kHome},         {8, scan::kEnd},          {11, scan::kF1},
    {12, scan::kF1 + 1},      {13, scan::kF1 + 2},      {14, scan::kF1 + 3},
    {15, scan::kF1 + 4},      {17, scan::kF1 + 5},      {18, scan::kF1 + 6},
    {19, scan::kF1 + 7},      {20, scan::kF1 + 8},      {21, scan::kF10},
    {23, scan::kF11},         {24, scan::kF12},         {25, scan::kF1 + 2, true},
    {26, scan::kF1 + 3, true}, {28, scan::kF1 + 4, true}, {29, scan::kF1 + 5, true},
    {31, scan::kF1 + 6, true}, {32, scan::kF1 + 7, true}, {33, scan::kF1 + 8, true},
    {34, scan::kF10, true},
};

// Keys named by the final letter: ESC [ A, ESC [ 1;5A, ESC O A, ESC O P.
std::optional<std::uint8_t> LetterKey(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P': return scan::kF1;
    case 'Q': return scan::kF1 + 1;
    case 'R': return scan::kF1 + 2;
    case 'S': return scan::kF1 + 3;
    default: return std::nullopt;
  }
}

// rxvt's cursor keys with a modifier end in a to d: ESC [ a is Shift-Up, ESC O a Ctrl-Up.
std::optional<std::uint8_t> RxvtCursorKey(std::uint8_t final_byte) {
  if (final_byte < 'a' || final_byte > 'd') return std::nullopt;
  return LetterKey(static_cast<std::uint8_t>(final_byte - 'a' + 'A'));
}

// The modifiers held with a key: from xterm's modifier parameter (1 + Shift 1, Alt 2,
// Ctrl 4, Meta 8; Meta counts as Alt), from rxvt's final byte, or from an ESC before it.
struct HeldModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  void AddXterm(int parameter) {
    if (parameter < 2) return;
    const int bits = parameter - 1;
    shift = shift || (bits & 1) != 0;
    alt = alt || (bits & 2) != 0 || (bits & 8) != 0;
    ctrl = ctrl || (bits & 4) != 0;
  }
  Modifier Dos() const { return ModifierOf(shift, ctrl, alt); }
};

// The numeric keypad in application mode (ESC O p .. ESC O y and friends) types what
// its keys are labelled with, as on a DOS keyboard with Num Lock on.
std::optional<std::uint8_t> KeypadCharacter(std::uint8_t final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y') return static_cast<std::uint8_t>('0' + final_byte - 'p');
  switch (final_byte) {
    case 'M': return kCarriageReturn;
    case 'j': return '*';
    case 'k': return '+';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return std::nullopt;
  }
}

void AddScanKey(std::uint8_t scan_code, std::string& keys) {
  keys.push_back('\0');
  keys.push_back(static_cast<char>(scan_code));
}

// Bytes that act as keys rather than characters. The glyphs of code page 437 that stand
// on them (the heart on Ctrl-C, the note on Enter, the arrow on Escape) have no key of
// their own: a pasted heart would otherwise end the program.
bool IsControlKey(std::uint8_t character) {
  return character == control::kNoCharacter || character == control::kCtrlC ||
         character == kBackspace || character == kLineFeed || character == kCarriageReturn ||
         character == kEscape;
}

bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }

// The n-th number (0 first) of "15;5" style parameters; an empty one is `missing`, and
// none when the parameters hold anything but digits and semicolons.
std::optional<int> NumberAt(const std::string& parameters, int n, int missing) {
  int index = 0;
  int number = 0;
  bool any_digit = false;
  for (char c : parameters) {
    if (c == ';') {
      if (index == n) break;
      ++index;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (index != n) continue;
    if (number < 1000) number = number * 10 + (c - '0');
    any_digit = true;
  }
  if (!any_digit) return missing;
  return number;
}

std::optional<int> FirstNumber(const std::string& parameters) {
  std::optional<int> number = NumberAt(parameters, 0, -1);
  if (!number || *number < 0) return std::nullopt;
  return number;
}

// The key `scan_code` with `modifiers`, as 0 and its DOS code.
void AddModifiedKey(std::uint8_t scan_code, const HeldModifiers& modifiers, std::string& keys) {
  if (std::optional<std::uint8_t> code = ScanCodeWith(scan_code, modifiers.Dos())) {
    AddScanKey(*code, keys);
  }
}

}  // namespace

std::string KeyDecoder::Feed(std::string_view bytes) {
  std::string keys;
  for (char c : bytes) FeedByte(static_cast<std::uint8_t>(c), keys);
  return keys;
}

std::string KeyDecoder::Timeout() {
  std::string keys;
  // ESC ESC and then nothing: Alt with Escape, which has a code of its own.
  if (alt_ && state_ == State::kEscape) {
    AddScanKey(scan::kAltEscape, keys);
    state_ = State::kText;
    alt_ = false;
    return keys;
  }
  // ESC ESC [ and then nothing: the first was the Escape key.
  if (alt_ && state_ != State::kText && state_ != State::kUtf8) {
    keys.push_back(static_cast<char>(kEscape));
  }
  switch (state_) {
    case State::kEscape:
      keys.push_back(static_cast<char>(kEscape));
      break;
    // Nothing followed the introducer: Alt with '[' or 'O' (or Escape typed just before them).
    case State::kCsi:
      if (parameters_.empty() && !sequence_has_intermediate_) FeedAltKey('[', keys);
      break;
    case State::kSs3:
      if (parameters_.empty()) FeedAltKey('O', keys);
      break;
    default:
      break;  // a sequence cut short is swallowed
  }
  if (state_ != State::kUtf8) {
    state_ = State::kText;
    alt_ = false;
  }
  return keys;
}

bool KeyDecoder::Pending() const {
  return state_ == State::kEscape || state_ == State::kCsi ||
         state_ == State::kLinuxFunction || state_ == State::kSs3;
}

void KeyDecoder::FeedByte(std::uint8_t byte, std::string& keys) {
  // Only an LF right after the CR of the same Enter is part of it.
  if (state_ != State::kText) after_carriage_return_ = false;
  switch (state_) {
    case State::kText:
      FeedText(byte, keys);
      return;
    case State::kUtf8:
      FeedUtf8(byte, keys);
      return;
    case State::kEscape:
      FeedEscape(byte, keys);
      return;
    case State::kCsi:
      FeedCsi(byte, keys);
      return;
    case State::kLinuxFunction:
      // ESC [ [ A .. ESC [ [ E are F1..F5 on the Linux console.
      state_ = State::kText;
      if (byte >= 'A' && byte <= 'E') {
        HeldModifiers modifiers;
        modifiers.alt = alt_;
        AddModifiedKey(static_cast<std::uint8_t>(scan::kF1 + (byte - 'A')), modifiers, keys);
      } else if (!IsFinalByte(byte)) {
        FeedText(byte, keys);
      }
      alt_ = false;
      return;
    case State::kSs3:
      FeedSs3(byte, keys);
      return;
  }
}

void KeyDecoder::FeedEscape(std::uint8_t byte, std::string& keys) {
  if (byte == '[') {
    state_ = State::kCsi;
    parameters_.clear();
    sequence_has_intermediate_ = false;
    return;
  }
  if (byte == 'O') {
    state_ = State::kSs3;
    parameters_.clear();
    return;
  }
  if (byte == kEscape) {
    // A second ESC may start Alt with a key sequence; a third makes the first the Escape key.
    if (alt_) keys.push_back(static_cast<char>(kEscape));
    alt_ = true;
    return;
  }
  if (alt_) keys.push_back(static_cast<char>(kEscape));
  alt_ = false;
  state_ = State::kText;
  FeedAltKey(byte, keys);
}

void KeyDecoder::FeedAltKey(std::uint8_t byte, std::string& keys) {
  // Alt with Enter, Backspace or Tab has a code of its own, which a typed line ignores:
  // read as Escape and the key, Alt-Enter would wipe the line and then enter it.
  switch (byte) {
    case kCarriageReturn:
      after_carriage_return_ = true;  // the LF of a CR LF Enter belongs to it
      AddScanKey(scan::kAltEnter, keys);
      return;
    case kLineFeed:
      AddScanKey(scan::kAltEnter, keys);
      return;
    case kBackspace:
    case kDelete:
      AddScanKey(scan::kAltBackspace, keys);
      return;
    case '\t':
      AddScanKey(scan::kAltTab, keys);
      return;
    default:
      break;
  }
  if (byte < 0x20) {
    // Escape typed just before another control key: both keys count.
    keys.push_back(static_cast<char>(kEscape));
    FeedText(byte, keys);
    return;
  }
  if (byte == ' ') {
    keys.push_back(' ');  // Alt-Space is the space, as under DOS
    return;
  }
  if (byte >= 0x80) {
    FeedText(byte, keys);
    drop_character_ = state_ == State::kUtf8;
    return;
  }
  if (std::optional<std::uint8_t> scan_code = AltScanCode(static_cast<char>(byte))) {
    AddScanKey(*scan_code, keys);
  }
}

void KeyDecoder::FeedText(std::uint8_t byte, std::string& keys) {
  bool was_carriage_return = after_carriage_return_;
  after_carriage_return_ = false;
  if (byte < 0x80) {
    switch (byte) {
      case kEscape:
        state_ = State::kEscape;
        alt_ = false;
        return;
      case 0:
        // Ctrl-@: a bare 0 would read as the start of a function key.
        AddScanKey(scan::kCtrlAt, keys);
        return;
      case kDelete:
        keys.push_back(static_cast<char>(kBackspace));
        return;
      case kCarriageReturn:
        after_carriage_return_ = true;
        keys.push_back(static_cast<char>(kCarriageReturn));
        return;
      case kLineFeed:
        // Ctrl-J is a control key, as on DOS, not Enter: a typed line ignores it. Only
        // the LF of a terminal that sends Enter as CR LF belongs to the Enter before it.
        if (!was_carriage_return) keys.push_back(static_cast<char>(kLineFeed));
        return;
      default:
        keys.push_back(static_cast<char>(byte));
        return;
    }
  }
  // The first byte of a UTF-8 character; stray continuation bytes and invalid leads drop.
  drop_character_ = false;
  if (byte >= 0xC2 && byte <= 0xDF) {
    code_point_ = byte & 0x1F;
    utf8_remaining_ = 1;
    code_point_minimum_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_point_ = byte & 0x0F;
    utf8_remaining_ = 2;
    code_point_minimum_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_point_ = byte & 0x07;
    utf8_remaining_ = 3;
    code_point_minimum_ = 0x10000;
  } else {
    return;
  }
  state_ = State::kUtf8;
}

void KeyDecoder::FeedUtf8(std::uint8_t byte, std::string& keys) {
  if ((byte & 0xC0) != 0x80) {
    // A character cut short: drop it and take the byte afresh.
    state_ = State::kText;
    FeedText(byte, keys);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_remaining_ > 0) return;
  state_ = State::kText;
  if (drop_character_) return;
  if (code_point_ < code_point_minimum_) return;  // an overlong form is not a character
  if (std::optional<std::uint8_t> character = base::CodePointToCp437(code_point_)) {
    if (IsControlKey(*character)) return;
    keys.push_back(static_cast<char>(*character));
  }
}

void KeyDecoder::FeedCsi(std::uint8_t byte, std::string& keys) {
  if (byte == '[' && parameters_.empty() && !sequence_has_intermediate_) {
    state_ = State::kLinuxFunction;
    return;
  }
  if (IsParameterByte(byte)) {
    if (parameters_.size() < kMaxParameterBytes) parameters_.push_back(static_cast<char>(byte));
    return;
  }
  // rxvt ends its Shift forms with '$' (ESC [ 3 $), which is otherwise an intermediate.
  if (byte == '$' && FirstNumber(parameters_) && !sequence_has_intermediate_) {
    FinishCsi(byte, keys);
    return;
  }
  if (IsIntermediateByte(byte)) {
    sequence_has_intermediate_ = true;
    return;
  }
  if (IsFinalByte(byte)) {
    FinishCsi(byte, keys);
    return;
  }
  // A control byte inside a sequence: the sequence was not one; the byte counts alone.
  state_ = State::kText;
  alt_ = false;
  FeedText(byte, keys);
}

void KeyDecoder::FinishCsi(std::uint8_t final_byte, std::string& keys) {
  state_ = State::kText;
  HeldModifiers modifiers;
  modifiers.alt = alt_;
  alt_ = false;
  if (sequence_has_intermediate_) return;
  // Parameters other than numbers (private markers like '?' or '<') are not keys.
  for (char c : parameters_) {
    if ((c < '0' || c > '9') && c != ';') return;
  }
  modifiers.AddXterm(NumberAt(parameters_, 1, 1).value_or(1));
  // rxvt: '~' plain, '$' Shift, '^' Ctrl, '@' Ctrl+Shift.
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    std::optional<int> number = FirstNumber(parameters_);
    if (!number) return;
    modifiers.shift = modifiers.shift || final_byte == '$' || final_byte == '@';
    modifiers.ctrl = modifiers.ctrl || final_byte == '^' || final_byte == '@';
    for (const NumberedKey& key : kNumberedKeys) {
      if (key.number == *number) {
        modifiers.shift = modifiers.shift || key.shifted;
        AddModifiedKey(key.scan_code, modifiers, keys);
        return;
      }
    }
    return;
  }
  if (std::optional<std::uint8_t> scan_code = RxvtCursorKey(final_byte)) {
    modifiers.shift = true;
    AddModifiedKey(*scan_code, modifiers, keys);
    return;
  }
  if (final_byte == 'Z') {
    AddScanKey(scan::kShiftTab, keys);  // Shift-Tab, back-tab
    return;
  }
  if (std::optional<std::uint8_t> scan_code = LetterKey(final_byte)) {
    AddModifiedKey(*scan_code, modifiers, keys);
  }
}

void KeyDecoder::FeedSs3(std::uint8_t byte, std::string& keys) {
  // Old xterms put the modifier between O and the letter: ESC O 5 P.
  if (IsParameterByte(byte)) {
    if (parameters_.size() < kMaxParameterBytes) parameters_.push_back(static_cast<char>(byte));
    return;
  }
  state_ = State::kText;
  HeldModifiers modifiers;
  modifiers.alt = alt_;
  alt_ = false;
  if (!IsFinalByte(byte)) {
    FeedText(byte, keys);
    return;
  }
  if (std::optional<int> xterm_modifier = NumberAt(parameters_, 0, 1)) {
    modifiers.AddXterm(*xterm_modifier);
  }
  if (std::optional<std::uint8_t> scan_code = RxvtCursorKey(byte)) {
    modifiers.ctrl = true;
    AddModifiedKey(*scan_code, modifiers, keys);
  } else if (std::optional<std::uint8_t> scan_code = LetterKey(byte)) {
    AddModifiedKey(*scan_code, modifiers, keys);
  } else if (std::optional<std::uint8_t> character = KeypadCharacter(byte)) {
    keys.push_back(static_cast<char>(*character));
  }
}

}  // namespace quilbex::console
