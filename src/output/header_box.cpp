// The header box (filled by the bulletin output work).
#include "output/header_box.h"

namespace quilbex::output {

const std::array<HeaderStyle, 10> HeaderStyles{};

const HeaderStyle& HeaderStyleFor(std::uint8_t header_style_number) {
  if (header_style_number < 1 || header_style_number > 10) return HeaderStyles[0];
  return HeaderStyles[header_style_number - 1];
}

void WriteHeaderBox(std::string&, const config::ConfigRecord&, int) {}

}  // namespace quilbex::output
