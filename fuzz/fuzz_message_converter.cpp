// Fuzz target: the .MSG converter ends on any text and leaves no ESC "[" behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/message_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string message = quilbex::output::ConvertToMessageText(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (message.find("\x1B[") != std::string::npos) std::abort();
  return 0;
}
