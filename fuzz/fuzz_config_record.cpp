// Fuzz target: any 261 bytes decode into a configuration record that encodes back
// unchanged, whose texts keep within their fields, and whose header boxes can be written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_record.h"
#include "output/header_box.h"

namespace {

template <std::size_t N>
void CheckCountedString(const quilbex::base::CountedString<N>& field) {
  std::string text = field.Text();
  if (text.size() > N) std::abort();
  // Text written back is stored as it was read, up to the field's capacity.
  quilbex::base::CountedString<N> copy(text);
  if (copy.Text() != text) std::abort();
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilbex::config;
  if (size < kConfigRecordSize) return 0;
  ConfigRecordBytes bytes{};
  std::memcpy(bytes.data(), data, bytes.size());
  ConfigRecord record = DecodeConfigRecord(bytes);
  if (EncodeConfigRecord(record) != bytes) std::abort();

  CheckCountedString(record.HostConfigPath);
  for (const auto& name : record.FileName) CheckCountedString(name);
  for (const auto& title : record.Title) CheckCountedString(title);

  // Whatever style number and colours the file holds, every header box is three lines,
  // the third ending in LF CR LF.
  for (int sub_bulletin = 1; sub_bulletin <= kSubBulletinCount; ++sub_bulletin) {
    std::string box;
    quilbex::output::WriteHeaderBox(box, record, sub_bulletin);
    if (!EndsWith(box, "\n\r\n")) std::abort();
  }
  const auto& style = quilbex::output::HeaderStyleFor(record.HeaderStyleNumber);
  if (&style < &quilbex::output::HeaderStyles.front() ||
      &style > &quilbex::output::HeaderStyles.back()) {
    std::abort();
  }
  return 0;
}
