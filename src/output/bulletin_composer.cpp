// The .ANS bytes of the bulletins, put together from the lists.
#include "output/bulletin_composer.h"

#include <string_view>

namespace quilbex::output {

namespace {

constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr std::string_view kClearScreenMark = "@7";

// `first`, then the lists of the bulletin's sub-bulletins, in one buffer.
std::string JoinLists(const config::ConfigRecord& config, int bulletin, const ListTexts& lists,
                      std::string_view first) {
  std::size_t size = first.size();
  for (const std::string& list : lists) size += list.size();
  std::string bytes;
  bytes.reserve(size);
  bytes.assign(first);
  // Lists go in A to E order, whatever order the sysop typed the letters in.
  for (int sub_bulletin = 1; sub_bulletin <= config::kSubBulletinCount; ++sub_bulletin) {
    if (config.HasSubBulletin(bulletin, sub_bulletin)) bytes += lists[sub_bulletin - 1];
  }
  return bytes;
}

}  // namespace

std::string ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                            const ListTexts& lists) {
  return JoinLists(config, bulletin, lists, kClearScreen);
}

std::string ComposeMessageBulletin(const config::ConfigRecord& config, int bulletin,
                                   const ListTexts& message_lists) {
  std::string bytes = JoinLists(config, bulletin, message_lists, kClearScreenMark);
  // The clear screen alone is a line of its own.
  if (bytes.size() == kClearScreenMark.size()) bytes += "\r\n";
  return bytes;
}

}  // namespace quilbex::output
