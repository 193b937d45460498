// Whether some key of the DOS scan code tables gives a code: what every key the keyboards
// hand on must be.
#pragma once

#include <cstdint>

#include "console/scan_codes.h"

namespace quilbex::testing {

inline bool IsKnownScanCode(std::uint8_t scan_code) {
  for (const console::ModifiedKey& key : console::kModifiedKeys) {
    if (scan_code == key.plain || scan_code == key.shift || scan_code == key.ctrl ||
        scan_code == key.alt) {
      return true;
    }
  }
  for (int character = 0; character < 256; ++character) {
    if (console::AltScanCode(static_cast<char>(character)) == scan_code) return true;
  }
  for (std::uint8_t code : console::scan::kControlKeyCodes) {
    if (code == scan_code) return true;
  }
  return false;
}

}  // namespace quilbex::testing
