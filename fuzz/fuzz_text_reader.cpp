// Fuzz target: the DOS text-line reader must end on any bytes and keep its line limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quilbex::console::TextReader reader(
      std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t lines = 0;
  while (!reader.AtEnd()) {
    if (reader.ReadLine().size() > quilbex::console::kMaxLineLength) std::abort();
    if (++lines > size + 1) std::abort();  // every line consumes at least one byte
  }
  return 0;
}
