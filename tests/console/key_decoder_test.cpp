// Terminal key sequences and typed UTF-8 to DOS key bytes.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"

namespace quilbex::console {
namespace {

struct KeyCase {
  const char* name;
  std::string sent;
  std::string keys;
};

void ExpectDecoded(const KeyCase& c) {
  SCOPED_TRACE(c.name);
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Feed(c.sent), c.keys);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, FunctionAndCursorKeysOfEveryTerminal) {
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
      {"xterm Ctrl+Up", "\x1b[1;5A", Key(scan::kUp)},
      {"xterm Shift+End", "\x1b[1;2F", Key(scan::kEnd)},
      {"xterm Ctrl+F1", "\x1b[1;5P", Key(scan::kF1)},
      {"xterm Shift+F5", "\x1b[15;2~", Key(63)},
      {"xterm Ctrl+Delete", "\x1b[3;5~", Key(scan::kDelete)},
      {"old xterm Ctrl+F1", "\x1bO5P", Key(scan::kF1)},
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
      {"rxvt Shift+Delete", "\x1b[3$", Key(scan::kDelete)},
      {"rxvt Ctrl+PgUp", "\x1b[5^", Key(scan::kPageUp)},
      {"rxvt Ctrl+Shift+F2", "\x1b[12@", Key(60)},
      {"rxvt Ctrl+Up", "\x1bOa", Key(scan::kUp)},
      {"rxvt Ctrl+Left", "\x1bOd", Key(scan::kLeft)},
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

TEST(KeyDecoder, PlainKeys) {
  const KeyCase cases[] = {
      {"letters", "aZ1", "aZ1"},
      {"Enter as CR", "\r", "\r"},
      {"Enter as LF", "\n", "\r"},
      {"Enter as CR LF is one Enter", "\r\n", "\r"},
      {"two Enters as LF LF", "\n\n", "\r\r"},
      {"Backspace as DEL", "\x7f", "\b"},
      {"Backspace as Ctrl-H", "\b", "\b"},
      {"Tab", "\t", "\t"},
      {"Ctrl-C stays for the break", "\x03", "\x03"},
      {"Ctrl-Space would read as a function key", std::string("a\0b", 3), "ab"},
      {"Alt+x is Escape then x", "\x1bx", "\x1bx"},
      {"Escape Escape", "\x1b\x1b[A", "\x1b" + Key(scan::kUp)},
      {"two keys in one read", "\x1b[A\x1bOP", Key(scan::kUp) + Key(scan::kF1)},
      {"letters around a key", "a\x1b[6~b", "a" + Key(scan::kPageDown) + "b"},
  };
  for (const KeyCase& c : cases) ExpectDecoded(c);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowed) {
  const KeyCase cases[] = {
      {"F11", "\x1b[23~x", "x"},
      {"F12", "\x1b[24~x", "x"},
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
  EXPECT_EQ(decoder.Feed("\x1b[1\x03"), "\x03");
  EXPECT_EQ(decoder.Feed("A"), "A");
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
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
  EXPECT_EQ(decoder.Feed("1"), "");
  EXPECT_EQ(decoder.Feed("9~"), Key(66));
}

TEST(KeyDecoder, TimeoutAfterAnIntroducerGivesTheTypedKeys) {
  KeyDecoder bracket;
  EXPECT_EQ(bracket.Feed("\x1b["), "");
  EXPECT_EQ(bracket.Timeout(), "\x1b[");
  KeyDecoder letter_o;
  EXPECT_EQ(letter_o.Feed("\x1bO"), "");
  EXPECT_EQ(letter_o.Timeout(), "\x1bO");
  KeyDecoder cut_short;
  EXPECT_EQ(cut_short.Feed("\x1b[1"), "");
  EXPECT_EQ(cut_short.Timeout(), "");  // a sequence cut short is swallowed
  EXPECT_EQ(cut_short.Feed("x"), "x");
}

TEST(KeyDecoder, TypedUtf8BecomesTheCp437Byte) {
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
  EXPECT_FALSE(decoder.Pending());  // no timeout: the rest of a character always follows
  EXPECT_EQ(decoder.Feed("\x96"), "");
  EXPECT_EQ(decoder.Feed("\xA0"), "\xFE");
}

}  // namespace
}  // namespace quilbex::console
