// The record layouts of the Renegade generations.
#include "host/board_layout.h"

#include <algorithm>

namespace quilbex::host {

namespace {

// Every field read lies inside its record, and the longest name a length byte can give
// (255 characters after it) ends inside the smallest user record.
constexpr bool FitsItsRecords(const BoardLayout& layout) {
  std::size_t count_size = layout.Counts == CountWidth::kSigned32 ? 4 : 2;
  return layout.DataPathOffset + 41 <= layout.HostConfigRecordSize &&
         layout.MiscPathOffset + 41 <= layout.HostConfigRecordSize &&
         1 + 255 <= layout.UserRecordSize &&
         layout.UploadKOffset + 4 <= layout.UserRecordSize &&
         layout.DownloadKOffset + 4 <= layout.UserRecordSize &&
         layout.CallsOffset + count_size <= layout.UserRecordSize &&
         layout.PostsOffset + count_size <= layout.UserRecordSize &&
         layout.StatusOffset < layout.UserRecordSize;
}

constexpr bool AllFitTheirRecords() {
  for (const BoardLayout& layout : kBoardLayouts) {
    if (!FitsItsRecords(layout)) return false;
  }
  return true;
}
static_assert(AllFitTheirRecords());

}  // namespace

const BoardLayout& LayoutForHostFileSize(std::uint64_t size_bytes) {
  for (const BoardLayout& layout : kBoardLayouts) {
    const auto& sizes = layout.HostFileSizes;
    if (size_bytes != 0 && std::find(sizes.begin(), sizes.end(), size_bytes) != sizes.end()) {
      return layout;
    }
  }
  return kEarlyLayout;
}

}  // namespace quilbex::host
