// File names between the program's bytes and UTF-16.
#include "dos_names/native_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quilbex::dos_names {
namespace {

TEST(NativeName, Utf8NamesAreReadAsUtf8AndOthersAsCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"plain DOS name", "C:\\RENEGADE\\DATA\\USERS.DAT", u"C:\\RENEGADE\\DATA\\USERS.DAT"},
      {"empty", "", u""},
      {"UTF-8 from the environment", "C:\\Users\\Ren\xC3\xA9", u"C:\\Users\\René"},
      {"three-byte UTF-8", "\xE2\x96\x88.ANS", u"█.ANS"},
      {"four-byte UTF-8 as a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      // A board's own name: 0x82 is é in code page 437 and no UTF-8 at all.
      {"code page 437 e acute", "CAF\x82.ANS", u"CAFé.ANS"},
      {"code page 437 box", "\xC9\xCD\xBB", u"╔═╗"},
      {"truncated UTF-8 is code page 437", "A\xC3", u"A├"},
      {"overlong UTF-8 is code page 437", "\xC0\xAF", u"└»"},
      {"encoded surrogate is code page 437", "\xED\xA0\x80", u"φáÇ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameToUtf16(c.bytes), c.utf16);
  }
}

TEST(NativeName, DosNamesBecomeUtf8ThroughCodePage437) {
  EXPECT_EQ(DosNameToUtf8("C:\\RENEGADE\\USERS.DAT"), "C:\\RENEGADE\\USERS.DAT");
  EXPECT_EQ(DosNameToUtf8("CAF\x82"), "CAF\xC3\xA9");
  EXPECT_EQ(DosNameToUtf8("BULL\x80X"), "BULL\xC3\x87X");
  EXPECT_EQ(DosNameToUtf8("\xC3\xA9"), "\xE2\x94\x9C\xE2\x8C\x90");  // never read as UTF-8
  EXPECT_EQ(DosNameToUtf8("COM\xFD"), "COM\xC2\xB2");                  // COM²
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string name(1, static_cast<char>(byte));
    SCOPED_TRACE(byte);
    EXPECT_TRUE(IsValidUtf8(DosNameToUtf8(name)));
    EXPECT_EQ(Utf8ToCp437(DosNameToUtf8(name)), name);  // and back, for messages
  }
}

TEST(NativeName, Utf16FromTheSystemBecomesUtf8) {
  EXPECT_EQ(Utf16ToUtf8(u"Z:\\tmp\\board"), "Z:\\tmp\\board");
  EXPECT_EQ(Utf16ToUtf8(u"René"), "Ren\xC3\xA9");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"x"), "\xEF\xBF\xBDx");
  // Round trip: what the system gives back reaches the same file again.
  for (std::u16string name : {u"BULL1.ANS", u"CAFé", u"╔═╗", u"日本"}) {
    EXPECT_EQ(NameToUtf16(Utf16ToUtf8(name)), name);
  }
}

TEST(NativeName, Utf8TextBecomesCodePage437ForMessages) {
  EXPECT_EQ(Utf8ToCp437("File not found"), "File not found");
  EXPECT_EQ(Utf8ToCp437("Caf\xC3\xA9"), "Caf\x82");
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");         // the euro has no byte
  EXPECT_EQ(Utf8ToCp437("CAF\x82"), "CAF\x82");        // already the board's own bytes
  EXPECT_FALSE(IsValidUtf8("CAF\x82"));
  EXPECT_TRUE(IsValidUtf8("Caf\xC3\xA9"));
}

}  // namespace
}  // namespace quilbex::dos_names
