// Fuzz target: a number prompt fed any keys ends (at the latest when the keys run out),
// returns only a number within the range asked, and keeps the cursor on the 80x25 screen.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/line_input.h"
#include "support/recording_clock.h"
#include "support/scripted_keyboard.h"

namespace {

using namespace quilbex::console;
using quilbex::testing::RecordingClock;
using quilbex::testing::ScriptedKeyboard;

constexpr std::string_view kPrompt = "Enter the RANK  foreground [0-15] \xAF ";
constexpr std::uint8_t kPromptAttribute = 9;
constexpr std::uint8_t kInputAttribute = 3;
// Plain decimal and hexadecimal tokens reach at most 32 bits, either sign.
constexpr std::int64_t kLargestToken = 0xFFFFFFFFLL;

bool CursorOnScreen(const Screen& screen) {
  return screen.Column() >= 1 && screen.Column() <= kColumns && screen.Row() >= 1 &&
         screen.Row() <= kRows;
}

// Looks at the screen before every key the prompt reads.
class CheckingKeyboard : public Keyboard {
 public:
  CheckingKeyboard(std::string_view keys, const Screen& screen) : keys_(keys), screen_(screen) {}
  std::uint8_t ReadKey() override {
    if (!CursorOnScreen(screen_)) std::abort();
    if (keys_.KeysRead() > kMaxKeys) std::abort();
    return keys_.ReadKey();
  }
  static constexpr std::size_t kMaxKeys = 1 << 20;

 private:
  ScriptedKeyboard keys_;
  const Screen& screen_;
};

std::int64_t ReadLe32Signed(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                   (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                   (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[3]) << 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bytes 0..8: whether a range is asked, its lowest and highest value, where the prompt
  // stands; the rest are the keys typed.
  constexpr std::size_t kSetupBytes = 10;
  if (size < kSetupBytes) return 0;
  const bool ranged = (data[0] & 1) != 0;
  const std::int64_t lowest = ReadLe32Signed(data + 1);
  const std::int64_t highest = ReadLe32Signed(data + 5);
  const int prompt_row = 1 + data[9] % kRows;
  std::string_view keys(reinterpret_cast<const char*>(data + kSetupBytes), size - kSetupBytes);

  Screen screen;
  CheckingKeyboard keyboard(keys, screen);
  RecordingClock clock;
  Console console(screen, keyboard, clock);
  console.MoveTo(1, prompt_row);
  console.SetAttribute(kPromptAttribute);
  console.Write(kPrompt);
  console.SetAttribute(kInputAttribute);

  std::optional<std::int64_t> value;
  try {
    NumberCheck check;
    if (ranged) check = [&](std::int64_t v) { return v >= lowest && v <= highest; };
    value = ReadNumber(console, kPrompt, kPromptAttribute, check);
  } catch (const UserBreak&) {
    // The keys ran out before an answer was taken.
  }
  if (!CursorOnScreen(screen)) std::abort();
  if (value) {
    if (ranged && (*value < lowest || *value > highest)) std::abort();
    if (*value < -kLargestToken || *value > kLargestToken) std::abort();
    // Typing goes on in the input attribute, also after the prompt was asked again.
    if (screen.Attribute() != kInputAttribute) std::abort();
  }
  return 0;
}
