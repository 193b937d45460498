// Decoded keys as a keyboard hands them out: only Ctrl-C of its own is a break.
#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "support/scripted_keyboard.h"

namespace quilbex::console {
namespace {

using quilbex::testing::Key;

// What the terminal sends, and the key bytes read before the break or the end.
struct QueueCase {
  const char* name;
  std::string sent;
  std::string read;
  bool ends_in_break;
};

TEST(KeyQueue, OnlyCtrlCOfItsOwnIsABreak) {
  const QueueCase cases[] = {
      // Ctrl-@ is 0, 3: its 3 is a scan code, and Enter after it is still read.
      {"Ctrl-@ then Enter", std::string("\0\r", 2), Key(scan::kCtrlAt) + "\r", false},
      {"a typed line with Ctrl-@ in it", std::string("ab\0c\r", 5),
       "ab" + Key(scan::kCtrlAt) + "c\r", false},
      {"Ctrl-@ twice", std::string("\0\0", 2), Key(scan::kCtrlAt) + Key(scan::kCtrlAt), false},
      {"Ctrl-C", "\x03", "", true},
      {"Ctrl-C after a key", "x\x03y", "x", true},
      {"Ctrl-C after Ctrl-@", std::string("\0\x03", 2), Key(scan::kCtrlAt), true},
      {"Ctrl-C after F1", "\x1bOP\x03", Key(scan::kF1), true},
      {"Escape twice then Ctrl-C", "\x1b\x1b\x03", "\x1b\x1b", true},
      {"Shift-Tab", "\x1b[Z", Key(scan::kShiftTab), false},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    KeyQueue queue;
    queue.Add(decoder.Feed(c.sent));
    queue.Add(decoder.Timeout());
    std::string read;
    bool broke = false;
    try {
      while (!queue.Empty()) read.push_back(static_cast<char>(queue.Take()));
    } catch (const UserBreak&) {
      broke = true;
    }
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(broke, c.ends_in_break);
  }
}

}  // namespace
}  // namespace quilbex::console
