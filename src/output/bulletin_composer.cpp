// The .ANS bytes of the bulletins, put together from the lists.
#include "output/bulletin_composer.h"

#include "base/byte_pieces.h"

namespace quilbex::output {

namespace {

constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr std::string_view kClearScreenMark = "@7";
// The clear screen alone is a line of its own.
constexpr std::string_view kClearScreenLine = "@7\r\n";

// `first`, then the lists of the bulletin's sub-bulletins.
BulletinPieces PiecesOf(const config::ConfigRecord& config, int bulletin, const ListTexts& lists,
                        std::string_view first) {
  BulletinPieces pieces{first};
  // Lists go in A to E order, whatever order the sysop typed the letters in.
  for (int sub_bulletin = 1; sub_bulletin <= config::kSubBulletinCount; ++sub_bulletin) {
    const std::string& list = lists[sub_bulletin - 1];
    if (config.HasSubBulletin(bulletin, sub_bulletin) && !list.empty()) pieces.push_back(list);
  }
  return pieces;
}

}  // namespace

BulletinPieces BulletinPiecesOf(const config::ConfigRecord& config, int bulletin,
                                const ListTexts& lists) {
  return PiecesOf(config, bulletin, lists, kClearScreen);
}

BulletinPieces MessagePiecesOf(const config::ConfigRecord& config, int bulletin,
                               const ListTexts& message_lists) {
  BulletinPieces pieces = PiecesOf(config, bulletin, message_lists, kClearScreenMark);
  if (pieces.size() == 1) pieces.front() = kClearScreenLine;
  return pieces;
}

std::string ComposeBulletin(const config::ConfigRecord& config, int bulletin,
                            const ListTexts& lists) {
  return base::JoinPieces(BulletinPiecesOf(config, bulletin, lists));
}

std::string ComposeMessageBulletin(const config::ConfigRecord& config, int bulletin,
                                   const ListTexts& message_lists) {
  return base::JoinPieces(MessagePiecesOf(config, bulletin, message_lists));
}

}  // namespace quilbex::output
