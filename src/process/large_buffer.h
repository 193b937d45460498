// Memory for a large buffer that the ranking pass's threads fill at once (today's
// snapshot, 20 bytes a user): where the host gives huge pages on request, the buffer lies
// on them, and the threads take a few page faults instead of one for every 4 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace quilbex::process {

struct FreeLargeBuffer {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using LargeBuffer = std::unique_ptr<std::uint8_t[], FreeLargeBuffer>;

// `size_bytes` bytes, not cleared; empty when there is not that much memory.
LargeBuffer AllocateLargeBuffer(std::size_t size_bytes);

}  // namespace quilbex::process
