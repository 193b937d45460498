// Fuzz target: any bytes in a snapshot file are either refused when it is opened, or read
// back by block to exactly as many records as the header counts, never past the file.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_directory.h"
#include "history/snapshot.h"
#include "lists/ranking.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilbex::history;
  const std::string path = quilbex::fuzzing::FuzzDirectory() + "baseline.qhs";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  SnapshotFile file;
  if (!file.Open(path)) return 0;
  if (size < kSnapshotHeaderSize + std::size_t{file.RecordCount()} * kSnapshotRecordSize) std::abort();
  // The header read back encodes to the bytes it came from (bytes 26 to 31 aside, and the
  // instant's bytes 20 to 25 when they hold none).
  std::uint8_t header[kSnapshotHeaderSize];
  EncodeSnapshotHeader(file.header(), header);
  const std::size_t compared = file.header().Timed ? kUtcOffsetOffset + 2 : kTimedOffset;
  for (std::size_t i = 0; i < compared; ++i) {
    if (header[i] != data[i]) std::abort();
  }
  constexpr std::uint32_t kBlock = 7;
  std::vector<std::uint8_t> block(kBlock * kSnapshotRecordSize);
  std::uint32_t total = 0;
  quilbex::host::UserRecord counts;
  counts.UploadK = 100;
  counts.Calls = 5;
  for (std::uint32_t first = 0;; first += kBlock) {
    quilbex::Result<std::uint32_t> read = file.ReadRecords(first, kBlock, block.data());
    if (!read) std::abort();
    const std::uint32_t got = *read;
    if (got == 0) break;
    for (std::uint32_t r = 0; r < got; ++r) {
      // Whatever a baseline holds, a change is never negative nor above the count itself.
      const quilbex::host::UserRecord change = quilbex::lists::ChangeSince(
          counts, DecodeSnapshotRecord(block.data() + r * kSnapshotRecordSize).NameHash,
          block.data() + r * kSnapshotRecordSize);
      if (change.UploadK < 0 || change.UploadK > 100 || change.Calls < 0 || change.Calls > 5) std::abort();
    }
    total += got;
    if (total > file.RecordCount()) std::abort();
  }
  if (total != file.RecordCount()) std::abort();
  return 0;
}
