// The .ANS bytes of the bulletins, put together from the lists.
#include "output/bulletin_composer.h"

#include <string_view>

namespace quilbex::output {

namespace {

constexpr std::string_view kClearScreen = "\x1B[2J";

}  // namespace

std::string ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                            const ListTexts& lists) {
  std::size_t size = kClearScreen.size();
  for (const std::string& list : lists) size += list.size();
  std::string ans_bytes;
  ans_bytes.reserve(size);
  ans_bytes.assign(kClearScreen);
  // Lists go in A to E order, whatever order the sysop typed the letters in.
  for (int sub_bulletin = 1; sub_bulletin <= config::kSubBulletinCount; ++sub_bulletin) {
    if (config.HasSubBulletin(bulletin, sub_bulletin)) ans_bytes += lists[sub_bulletin - 1];
  }
  return ans_bytes;
}

}  // namespace quilbex::output
