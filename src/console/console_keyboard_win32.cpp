// Keys from the Windows console.
#include "console/console_key.h"
#include "console/console_win32.h"

namespace quilbex::console {

std::uint8_t ConsoleKeyboard::ReadKey() {
  take_console_();
  while (keys_.Empty()) {
    if (end_of_input_) throw UserBreak();
    if (input_is_console_) {
      ReadEvents();
    } else {
      ReadBytes();
    }
  }
  return keys_.Take();
}

void ConsoleKeyboard::Add(const std::string& keys) { keys_.Add(keys); }

void ConsoleKeyboard::ReadEvents() {
  INPUT_RECORD records[64];
  DWORD got = 0;
  if (!::ReadConsoleInputW(input_, records, 64, &got)) {
    end_of_input_ = true;
    return;
  }
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      window_resized_();
      continue;
    }
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    ConsoleKeyEvent event;
    event.key_down = key.bKeyDown != FALSE;
    event.repeat_count = key.wRepeatCount;
    event.virtual_key = key.wVirtualKeyCode;
    event.scan_code = key.wVirtualScanCode;
    event.modifiers = key.dwControlKeyState;
    // A character outside the first plane comes as two events, one surrogate each.
    const char16_t unit = static_cast<char16_t>(key.uChar.UnicodeChar);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (event.key_down) high_surrogate_ = unit;
      continue;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!event.key_down || high_surrogate_ == 0) continue;
      event.character = 0x10000 + ((char32_t{high_surrogate_} - 0xD800) << 10) + (unit - 0xDC00);
      high_surrogate_ = 0;
    } else {
      event.character = unit;
    }
    Add(DecodeConsoleKey(event));
  }
}

// Standard input that is a file or a pipe: its bytes as a terminal's.
void ConsoleKeyboard::ReadBytes() {
  char buffer[256];
  DWORD got = 0;
  if (!::ReadFile(input_, buffer, sizeof buffer, &got, nullptr) || got == 0) {
    // The keys before the end still count, a last lone Escape among them.
    Add(decoder_.Timeout());
    end_of_input_ = true;
    return;
  }
  Add(decoder_.Feed(std::string_view(buffer, got)));
}

}  // namespace quilbex::console
