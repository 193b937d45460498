// Terminal key sequences and typed UTF-8 to DOS key bytes.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "support/scripted_keyboard.h"

namespace quilbex::console {
namespace {

using quilbex::testing::Key;

// sent is what the terminal writes, keys the DOS bytes expected for it. Both are std::string so
// that they can hold a 0 byte, which begins a function key and is also what Ctrl-@ sends.
struct KeyCase {
  const char* name;
  std::string sent;
  std::string keys;
};

// Feeds the whole input in one read to a decoder of its own, since an unfinished sequence is kept
// from one Feed() to the next. Pending() must be false afterwards, so an input that ends in an
// open escape sequence does not belong in these tables; the tests with their own decoders cover
// those.
void ExpectDecoded(const KeyCase& c) {
  SCOPED_TRACE(c.name);
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Feed(c.sent), c.keys);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, FunctionAndCursorKeysOfEveryTerminal) {
  // The numbers before '~' have gaps, F5 being 15 and F6 17, so they can't be turned into a key by
  // adding. The Linux form has a second '[' that would end an ordinary sequence; taken that way,
  // the letter after it would be typed. The keypad labels lie 0x40 below the letter sent: 'w' 0x77
  // gives '7' 0x37, 'M' 0x4D gives CR 0x0D.
  const KeyCase cases[] = {
      // xterm and tmux/screen
      {"xterm F1", "\x1bOP", Key(scan::kF1)},
      {"xterm F2", "\x1bOQ", Key(60)},
      {"xterm F3", "\x1bOR", Key(61)},
      {"xterm F4", "\x1bOS", Key(62)},
      {"xterm F5", "\x1b[15~", Key(63)},
      {"xterm F6", "\x1b[17~", Key(64)},
      {"xterm F7", "\x1b[18~", Key(65)},
      {"xterm F8", "\x1b[19~", Key(66)},
      {"xterm F9", "\x1b[20~", Key(67)},
      {"xterm F10", "\x1b[21~", Key(scan::kF10)},
      {"xterm Up", "\x1b[A", Key(scan::kUp)},
      {"xterm Down", "\x1b[B", Key(scan::kDown)},
      {"xterm Right", "\x1b[C", Key(scan::kRight)},
      {"xterm Left", "\x1b[D", Key(scan::kLeft)},
      {"xterm Home", "\x1b[H", Key(scan::kHome)},
      {"xterm End", "\x1b[F", Key(scan::kEnd)},
      {"xterm application Up", "\x1bOA", Key(scan::kUp)},
      {"xterm application Down", "\x1bOB", Key(scan::kDown)},
      {"xterm application Right", "\x1bOC", Key(scan::kRight)},
      {"xterm application Left", "\x1bOD", Key(scan::kLeft)},
      {"xterm application Home", "\x1bOH", Key(scan::kHome)},
      {"xterm application End", "\x1bOF", Key(scan::kEnd)},
      {"xterm Insert", "\x1b[2~", Key(scan::kInsert)},
      {"xterm Delete", "\x1b[3~", Key(scan::kDelete)},
      {"xterm PgUp", "\x1b[5~", Key(scan::kPageUp)},
      {"xterm PgDn", "\x1b[6~", Key(scan::kPageDown)},
      {"xterm F11", "\x1b[23~", Key(scan::kF11)},
      {"xterm F12", "\x1b[24~", Key(scan::kF12)},
      {"tmux/screen Home", "\x1b[1~", Key(scan::kHome)},
      {"tmux/screen End", "\x1b[4~", Key(scan::kEnd)},
      // vt220
      {"vt220 F1", "\x1b[11~", Key(scan::kF1)},
      {"vt220 F2", "\x1b[12~", Key(60)},
      {"vt220 F3", "\x1b[13~", Key(61)},
      {"vt220 F4", "\x1b[14~", Key(62)},
      // rxvt
      {"rxvt Home", "\x1b[7~", Key(scan::kHome)},
      {"rxvt End", "\x1b[8~", Key(scan::kEnd)},
      // the Linux console
      {"Linux F1", "\x1b[[A", Key(scan::kF1)},
      {"Linux F2", "\x1b[[B", Key(60)},
      {"Linux F3", "\x1b[[C", Key(61)},
      {"Linux F4", "\x1b[[D", Key(62)},
      {"Linux F5", "\x1b[[E", Key(63)},
      // the keypad in application mode types its labels
      {"keypad 7", "\x1bOw", "7"},
      {"keypad Enter", "\x1bOM", "\r"},
  };
  for (const KeyCase& c : cases) ExpectDecoded(c);
}

// Shift, Ctrl and Alt with function and cursor keys, as each terminal sends them, give
// the DOS codes of the key with that modifier.
TEST(KeyDecoder, ModifiedKeysGiveTheirDosCodes) {
  // Taking 1 from m leaves the modifier bits: 6 is Shift and Ctrl, 8 is Shift, Alt and Ctrl. Alt
  // then wins over Ctrl and Ctrl over Shift, so 1;6P gives 94 and 1;8D gives 155. A lower-case
  // final letter means Shift after ESC [ but Ctrl after ESC O. The number 25 already means
  // Shift-F3, so 25^ adds Ctrl to it and gives 94 + 2 = 96.
  const KeyCase cases[] = {
      // xterm: ESC [ 1 ; m X and ESC [ n ; m ~, m = 1 + Shift 1, Alt 2, Ctrl 4, Meta 8
      {"xterm Shift-F1", "\x1b[1;2P", Key(84)},
      {"xterm Shift-F4", "\x1b[1;2S", Key(87)},
      {"xterm Shift-F5", "\x1b[15;2~", Key(88)},
      {"xterm Shift-F10", "\x1b[21;2~", Key(93)},
      {"xterm Ctrl-F1", "\x1b[1;5P", Key(94)},
      {"xterm Ctrl-F10", "\x1b[21;5~", Key(103)},
      {"xterm Alt-F1", "\x1b[1;3P", Key(104)},
      {"xterm Alt-F10", "\x1b[21;3~", Key(113)},
      {"xterm Meta-F10 is Alt-F10", "\x1b[21;9~", Key(113)},
      {"xterm Shift-F11", "\x1b[23;2~", Key(135)},
      {"xterm Shift-F12", "\x1b[24;2~", Key(136)},
      {"xterm Ctrl-F11", "\x1b[23;5~", Key(137)},
      {"xterm Ctrl-F12", "\x1b[24;5~", Key(138)},
      {"xterm Alt-F11", "\x1b[23;3~", Key(139)},
      {"xterm Alt-F12", "\x1b[24;3~", Key(140)},
      {"xterm Ctrl-Left", "\x1b[1;5D", Key(115)},
      {"xterm Ctrl-Right", "\x1b[1;5C", Key(116)},
      {"xterm Ctrl-End", "\x1b[1;5F", Key(117)},
      {"xterm Ctrl-PgDn", "\x1b[6;5~", Key(118)},
      {"xterm Ctrl-Home", "\x1b[1;5H", Key(119)},
      {"xterm Ctrl-PgUp", "\x1b[5;5~", Key(132)},
      {"xterm Ctrl-Up", "\x1b[1;5A", Key(141)},
      {"xterm Ctrl-Down", "\x1b[1;5B", Key(145)},
      {"xterm Ctrl-Insert", "\x1b[2;5~", Key(146)},
      {"xterm Ctrl-Delete", "\x1b[3;5~", Key(147)},
      {"xterm Alt-Home", "\x1b[1;3H", Key(151)},
      {"xterm Alt-PgDn", "\x1b[6;3~", Key(161)},
      {"xterm Alt-Delete", "\x1b[3;3~", Key(163)},
      {"xterm Shift-End is End", "\x1b[1;2F", Key(scan::kEnd)},
      {"xterm Shift-PgDn is PgDn", "\x1b[6;2~", Key(scan::kPageDown)},
      {"xterm Ctrl-Shift-F1 is Ctrl-F1", "\x1b[1;6P", Key(94)},
      {"xterm Ctrl-Alt-F1 is Alt-F1", "\x1b[1;7P", Key(104)},
      {"xterm Ctrl-Alt-Shift-Left is Alt-Left", "\x1b[1;8D", Key(155)},
      {"xterm application Ctrl-Right", "\x1bO5C", Key(116)},
      {"old xterm Ctrl-F1", "\x1bO5P", Key(94)},
      {"old xterm Alt-F4", "\x1bO3S", Key(107)},
      // rxvt: '$' Shift, '^' Ctrl, '@' Ctrl-Shift; Shift-F3..F10 as 25..34; Alt as ESC first
      {"rxvt Shift-F3", "\x1b[25~", Key(86)},
      {"rxvt Shift-F10", "\x1b[34~", Key(93)},
      {"rxvt Ctrl-F1", "\x1b[11^", Key(94)},
      {"rxvt Ctrl-F10", "\x1b[21^", Key(103)},
      {"rxvt Ctrl-Shift-F2 is Ctrl-F2", "\x1b[12@", Key(95)},
      {"rxvt Ctrl-Shift-F3 is Ctrl-F3", "\x1b[25^", Key(96)},
      {"rxvt Shift-F11", "\x1b[23$", Key(135)},
      {"rxvt Ctrl-F12", "\x1b[24^", Key(138)},
      {"rxvt Ctrl-Home", "\x1b[7^", Key(119)},
      {"rxvt Ctrl-End", "\x1b[8^", Key(117)},
      {"rxvt Ctrl-PgUp", "\x1b[5^", Key(132)},
      {"rxvt Ctrl-PgDn", "\x1b[6^", Key(118)},
      {"rxvt Shift-Delete is Delete", "\x1b[3$", Key(scan::kDelete)},
      {"rxvt Shift-Up is Up", "\x1b[a", Key(scan::kUp)},
      {"rxvt Shift-Left is Left", "\x1b[d", Key(scan::kLeft)},
      {"rxvt Ctrl-Up", "\x1bOa", Key(141)},
      {"rxvt Ctrl-Left", "\x1bOd", Key(115)},
      {"rxvt Ctrl-Right", "\x1bOc", Key(116)},
      {"rxvt Alt-F10", "\x1b\x1b[21~", Key(113)},
      {"rxvt Alt-PgDn", "\x1b\x1b[6~", Key(161)},
      {"rxvt Alt-Up", "\x1b\x1bOA", Key(152)},
      // the Linux console: Shift-F3..F10 as 25..34, Alt as ESC first
      {"Linux Shift-F3", "\x1b[25~", Key(86)},
      {"Linux Shift-F4", "\x1b[26~", Key(87)},
      {"Linux Shift-F5", "\x1b[28~", Key(88)},
      {"Linux Shift-F6", "\x1b[29~", Key(89)},
      {"Linux Shift-F7", "\x1b[31~", Key(90)},
      {"Linux Shift-F8", "\x1b[32~", Key(91)},
      {"Linux Shift-F9", "\x1b[33~", Key(92)},
      {"Linux Alt-F1", "\x1b\x1b[[A", Key(104)},
      {"Linux Alt-F5", "\x1b\x1b[[E", Key(108)},
  };
  // The rxvt inputs ending in '$' also need the check of Pending(): '$' lies below the usual range
  // of final bytes, 0x40 to 0x7E, and a decoder that kept to that range would still be waiting.
  for (const KeyCase& c : cases) ExpectDecoded(c);
}

// ESC and a typed key in one read is Alt with that key, as terminals send Alt.
TEST(KeyDecoder, EscapeWithAKeyInOneReadIsAlt) {
  // Some literals are split, as in "\x1b" "a", because a hex escape takes in every hex digit that
  // follows it. 'O' and '[' are missing from the table since they may open a sequence and need a
  // timeout to count as Alt. The letter outside ASCII must go as a whole, both bytes, leaving just
  // the x.
  const KeyCase cases[] = {
      {"Alt-q", "\x1bq", Key(16)},
      {"Alt-Q", "\x1bQ", Key(16)},
      {"Alt-w", "\x1bw", Key(17)},
      {"Alt-p", "\x1bp", Key(25)},
      {"Alt-a", "\x1b" "a", Key(30)},
      {"Alt-l", "\x1bl", Key(38)},
      {"Alt-z", "\x1bz", Key(44)},
      {"Alt-x", "\x1bx", Key(45)},
      {"Alt-m", "\x1bm", Key(50)},
      {"Alt-o", "\x1bo", Key(24)},
      {"Alt-1", "\x1b" "1", Key(120)},
      {"Alt-9", "\x1b" "9", Key(128)},
      {"Alt-0", "\x1b" "0", Key(129)},
      {"Alt-minus", "\x1b-", Key(130)},
      {"Alt-equals", "\x1b=", Key(131)},
      {"Alt-comma", "\x1b,", Key(51)},
      {"Alt-Shift-1 is Alt-1", "\x1b!", Key(120)},
      {"Alt-Space is a space", "\x1b ", " "},
      {"Alt with a letter outside ASCII gives nothing", "\x1b\xC3\xA9x", "x"},
      {"Escape, then Alt-q", "\x1b\x1bq", "\x1b" + Key(16)},
      {"Alt-q between letters", "a\x1bqb", "a" + Key(16) + "b"},
  };
  for (const KeyCase& c : cases) ExpectDecoded(c);
}

// ESC and the key in two reads: Alt while the Escape wait lasts, Escape and the key after it.
TEST(KeyDecoder, EscapeThenAKeyAcrossTheEscapeWait) {
  // No clock runs here: the end of the wait is whatever moment the caller chooses to call
  // Timeout().
  KeyDecoder within_wait;
  EXPECT_EQ(within_wait.Feed("\x1b"), "");
  EXPECT_EQ(within_wait.Feed("q"), Key(16));
  KeyDecoder after_wait;
  EXPECT_EQ(after_wait.Feed("\x1b"), "");
  // Timeout() gives out the held Escape and also forgets it; otherwise the q below would still
  // become Alt-q.
  EXPECT_EQ(after_wait.Timeout(), "\x1b");
  EXPECT_EQ(after_wait.Feed("q"), "q");
  KeyDecoder sequence_within_wait;
  EXPECT_EQ(sequence_within_wait.Feed("\x1b\x1b"), "");
  // The first ESC is kept as Alt while the second opens the sequence, so the split gives the same
  // 113 as one read of ESC ESC [21~.
  EXPECT_EQ(sequence_within_wait.Feed("[21~"), Key(113));
}

TEST(KeyDecoder, PlainKeys) {
  // Only the one LF right after a CR is dropped, so CR LF LF leaves CR and LF. The length given
  // with "a\0b" is needed because the string would otherwise end at the 0. Of three ESCs before [A
  // the first is a key of its own, and the other two make Alt-Up, 152. Ctrl-A has no Alt form, so
  // Escape and the byte both come through.
  const KeyCase cases[] = {
      {"letters", "aZ1", "aZ1"},
      {"Enter as CR", "\r", "\r"},
      // Ctrl-J is a control key, as on DOS: the line it is typed in ignores it.
      {"Ctrl-J (LF)", "\n", "\n"},
      {"Enter as CR LF is one Enter", "\r\n", "\r"},
      {"Ctrl-J Ctrl-J", "\n\n", "\n\n"},
      {"Enter, then Ctrl-J", "\r\n\n", "\r\n"},
      {"Backspace as DEL", "\x7f", "\b"},
      {"Backspace as Ctrl-H", "\b", "\b"},
      {"Tab", "\t", "\t"},
      {"Ctrl-C stays for the break", "\x03", "\x03"},
      // A bare 0 would read as the start of a function key: DOS gives Ctrl-@ as 0, 3.
      {"Ctrl-@ (NUL)", std::string("a\0b", 3), "a" + Key(3) + "b"},
      {"Escape Escape Escape before a key", "\x1b\x1b\x1b[A", "\x1b" + Key(152)},
      // Alt with a control key has its own DOS code, which a typed line ignores.
      {"Alt-Enter", "\x1b\r", Key(28)},
      {"Alt-Enter sent as CR LF", "\x1b\r\nx", Key(28) + "x"},
      {"Alt-Enter sent as LF", "\x1b\n", Key(28)},
      {"Alt-Backspace", "\x1b\x7f", Key(14)},
      {"Alt-Backspace sent as BS", "\x1b\b", Key(14)},
      {"Alt-Tab", "\x1b\t", Key(165)},
      {"Shift-Tab", "\x1b[Z", Key(15)},
      {"Shift-Tab then a key", "\x1b[Zq", Key(15) + "q"},
      {"Escape before another control key", "\x1b\x01", "\x1b\x01"},
      {"two keys in one read", "\x1b[A\x1bOP", Key(scan::kUp) + Key(scan::kF1)},
      {"letters around a key", "a\x1b[6~b", "a" + Key(scan::kPageDown) + "b"},
  };
  for (const KeyCase& c : cases) ExpectDecoded(c);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowed) {
  // The x at the end shows where swallowing stops: too early, and bytes such as "2c" would be
  // typed; too late, and the x would be lost. The space in "1 q" does not end its sequence, the q
  // does. The long run of digits doesn't fit in an int, and must neither overflow into some key's
  // number nor spill out as text.
  const KeyCase cases[] = {
      {"keypad 5", "\x1b[Ex", "x"},
      {"focus in", "\x1b[Ix", "x"},
      {"private parameters", "\x1b[?1;2cx", "x"},
      {"intermediate byte", "\x1b[1 qx", "x"},
      {"unknown SS3", "\x1bOzx", "x"},
      {"unknown Linux key", "\x1b[[Zx", "x"},
      {"overlong parameters", "\x1b[1111111111111111111111111~x", "x"},
  };
  for (const KeyCase& c : cases) ExpectDecoded(c);
}

TEST(KeyDecoder, ControlByteCutsASequenceShortAndCounts) {
  KeyDecoder decoder;
  // Ctrl-C has to get through even in the middle of a sequence, or a garbled one could hold back
  // the user's break.
  EXPECT_EQ(decoder.Feed("\x1b[1\x03"), "\x03");
  // If the sequence were still open, this A would finish it as a cursor key.
  EXPECT_EQ(decoder.Feed("A"), "A");
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  // A lone ESC may be the Escape key or the start of a sequence, so Feed() holds it back.
  // Pending() tells the caller that a timeout is needed to settle it.
  EXPECT_EQ(decoder.Feed("\x1b"), "");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Timeout(), "\x1b");
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Feed("A"), "A");  // the next byte is a key of its own
  EXPECT_EQ(decoder.Timeout(), "");   // nothing open: a timeout gives nothing
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("\x1b"), "");
  EXPECT_EQ(decoder.Feed("["), "");
  EXPECT_TRUE(decoder.Pending());
  // The number itself is split here. The digits read so far must outlast the call, so that 1 and
  // then 9 make 19, which is F8, and not 9.
  EXPECT_EQ(decoder.Feed("1"), "");
  EXPECT_EQ(decoder.Feed("9~"), Key(66));
}

TEST(KeyDecoder, TimeoutAfterAnIntroducerIsAltWithIt) {
  KeyDecoder bracket;
  EXPECT_EQ(bracket.Feed("\x1b["), "");
  // No parameter has followed the bracket, so it can still be a typed key; compare cut_short
  // below.
  EXPECT_EQ(bracket.Timeout(), Key(26));  // Alt-[
  KeyDecoder letter_o;
  EXPECT_EQ(letter_o.Feed("\x1bO"), "");
  EXPECT_EQ(letter_o.Timeout(), Key(24));  // Alt-O
  KeyDecoder escape_first;
  // Had the sequence gone on, the first ESC would have meant Alt. Once it turns out to be just a
  // typed O, that ESC is an Escape key and the second one makes the Alt.
  EXPECT_EQ(escape_first.Feed("\x1b\x1bO"), "");
  EXPECT_EQ(escape_first.Timeout(), "\x1b" + Key(24));
  KeyDecoder two_escapes;
  EXPECT_EQ(two_escapes.Feed("\x1b\x1b"), "");
  EXPECT_EQ(two_escapes.Timeout(), Key(1));  // Alt-Escape
  KeyDecoder three_escapes;
  // At most two ESCs are held: the third pushes the first one out at once, without waiting for the
  // timeout.
  EXPECT_EQ(three_escapes.Feed("\x1b\x1b\x1b"), "\x1b");
  EXPECT_EQ(three_escapes.Timeout(), Key(1));  // Escape, then Alt-Escape
  KeyDecoder cut_short;
  // With a digit read, this can no longer be Alt-[, and it names no key yet either.
  EXPECT_EQ(cut_short.Feed("\x1b[1"), "");
  EXPECT_EQ(cut_short.Timeout(), "");  // a sequence cut short is swallowed
  EXPECT_EQ(cut_short.Feed("x"), "x");
}

TEST(KeyDecoder, TypedUtf8BecomesTheCp437Byte) {
  // Input is read strictly as UTF-8: a lone 0x82 is e acute in code page 437, but here it is a
  // stray byte. C0 AF would decode to 0x2F, a slash, if overlong forms were let through. After a
  // cut character the next byte is looked at afresh, so an ESC there still starts its key. The
  // refused glyphs are those on bytes 3, 8, 10, 13 and 27.
  const KeyCase cases[] = {
      {"e acute", "é", "\x82"},
      {"black square", "■", "\xFE"},
      {"guillemet", "»", "\xAF"},
      {"full block", "█", "\xDB"},
      {"smiley", "☺", "\x01"},
      {"no-break space", "\u00A0", "\xFF"},
      {"a character without a byte is dropped", "a€b", "ab"},
      {"an emoji without a byte is dropped", "a\U0001F600b", "ab"},
      {"a stray continuation byte is dropped", "a\x82" "b", "ab"},
      {"a cut character is dropped, the next byte counts", "\xC3" "a", "a"},
      {"an overlong form is no character", "\xC0\xAF" "a\xE0\x80\xAF", "a"},
      {"a cut character before a key", "\xE2\x96\x1b[A", Key(scan::kUp)},
      // Glyphs that share their byte with a control key stand for no key at all.
      {"a heart is no Ctrl-C", "a\u2665b", "ab"},
      {"an inverse bullet is no Backspace", "a\u25D8b", "ab"},
      {"an inverse circle is no line feed", "a\u25D9b", "ab"},
      {"a note is no Enter", "a\u266Ab", "ab"},
      {"a left arrow is no Escape", "a\u2190b", "ab"},
      {"other glyphs of control bytes keep their byte", "\u2666\u2191", "\x04\x18"},
  };
  for (const KeyCase& c : cases) ExpectDecoded(c);
}

TEST(KeyDecoder, Utf8SplitAcrossReads) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("\xE2"), "");
  // Pending() speaks only of what a timeout could settle, not of whether bytes are held; the 0xE2
  // is still kept for the next Feed().
  EXPECT_FALSE(decoder.Pending());  // no timeout: the rest of a character always follows
  EXPECT_EQ(decoder.Feed("\x96"), "");
  // E2 96 A0 makes U+25A0, the black square, which is byte 0xFE.
  EXPECT_EQ(decoder.Feed("\xA0"), "\xFE");
}

}  // namespace
}  // namespace quilbex::console
