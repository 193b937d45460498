// A whole snapshot recorded at once, for the tests of the history (a run fills its
// snapshot piece by piece during the ranking pass, see history/history.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "history/history.h"
#include "history/snapshot.h"
#include "host/user_record.h"
#include "process/local_date.h"

namespace quilbex::testing {

// Today's whole snapshot, `snapshot_bytes`, taken `now`, through a SnapshotWriter, then
// PruneHistory. Records 0 and 1 are written as zero, as every run writes them.
inline Result<void> RecordSnapshot(const std::string& directory, const process::LocalInstant& now,
                                   std::string_view snapshot_bytes,
                                   history::Day earliest_baseline_day,
                                   std::optional<int> keep_days) {
  using namespace history;
  if (snapshot_bytes.size() < kSnapshotHeaderSize) return quilbex::Failure("not a snapshot: ");
  const Result<SnapshotHeader> decoded =
      DecodeSnapshotHeader(reinterpret_cast<const std::uint8_t*>(snapshot_bytes.data()));
  if (!decoded) return quilbex::Failure("not a snapshot: " + decoded.error().reason);
  const SnapshotHeader& header = *decoded;
  history::SnapshotWriter writer;
  Result<void> outcome = writer.Open(directory, now, header.RecordCount);
  // Records 0 and 1 are no users': Open writes them as zero, as the ranking pass leaves them.
  const std::uint32_t first = std::min(header.RecordCount, host::kFirstRankedRecord);
  if (outcome && header.RecordCount > first) {
    writer.Write(first,
                 reinterpret_cast<const std::uint8_t*>(snapshot_bytes.data()) +
                     kSnapshotHeaderSize + std::size_t{first} * kSnapshotRecordSize,
                 header.RecordCount - first);
  }
  if (outcome) outcome = writer.Commit();
  if (outcome) {
    outcome = PruneHistory(directory, Day{now.Date()}, earliest_baseline_day, keep_days);
  }
  return outcome;
}

}  // namespace quilbex::testing
