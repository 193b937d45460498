// Fuzz target: any 261 bytes decode into a configuration record that encodes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/config_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilbex::config;
  if (size < kConfigRecordSize) return 0;
  ConfigRecordBytes bytes{};
  std::memcpy(bytes.data(), data, bytes.size());
  ConfigRecord record = DecodeConfigRecord(bytes);
  if (EncodeConfigRecord(record) != bytes) std::abort();
  for (const auto& title : record.Title) {
    if (title.Text().size() > 30) std::abort();
  }
  return 0;
}
