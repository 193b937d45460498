// Fuzz target: any text read as quilbex.toml either gives settings within their bounds
// or fails with a message that starts FILE:LINE:COLUMN:.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilbex::settings;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quilbex::Result<Settings> parsed = ParseSettings(text, "quilbex.toml");
  if (!parsed) {
    // "quilbex.toml:" then a line number, ':', a column number, ':'.
    std::string_view message = parsed.error().reason;
    if (message.rfind("quilbex.toml:", 0) != 0) std::abort();
    std::size_t at = 13;
    for (int field = 0; field < 2; ++field) {
      std::size_t digits = at;
      while (digits < message.size() && std::isdigit(static_cast<unsigned char>(message[digits]))) ++digits;
      if (digits == at || digits >= message.size() || message[digits] != ':') std::abort();
      at = digits + 1;
    }
    return 0;
  }
  const Settings& settings = *parsed;
  if (!settings.present) std::abort();
  if (settings.keep_days && (*settings.keep_days < 1 || *settings.keep_days > kMaxPeriodDays)) std::abort();
  for (const Exclusion& exclusion : settings.exclusions) {
    if (exclusion.name.empty() ? exclusion.record_number < 2 : ComparableName(exclusion.name).empty()) {
      std::abort();
    }
  }
  for (const BulletinSettings& bulletin : settings.bulletins) {
    if (bulletin.period.kind == PeriodKind::kDays &&
        (bulletin.period.days < 1 || bulletin.period.days > kMaxPeriodDays)) {
      std::abort();
    }
    for (const auto& title : bulletin.titles) {
      if (title && title->size() > kMaxTitleLength) std::abort();
      if (title) {
        for (unsigned char c : *title) {
          if (c < 0x20 || c == 0x7F) std::abort();  // every byte a glyph of the header
        }
      }
    }
  }
  return 0;
}
