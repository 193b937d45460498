// What the host lends a run: the processors the ranking pass may start threads on, and
// its memory: a large buffer that the ranking pass's threads fill at once (today's
// snapshot, 20 bytes a user) lies on huge pages where the host gives them on request, and
// the threads take a few page faults instead of one for every 4 KiB; freed memory is kept
// for the run's next use.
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

// Called once at start: memory a run frees (a bulletin's text, a block of user records)
// stays with the process for its next use, instead of going back to the host and being
// faulted in again a moment later. A run is short and its memory flat, so nothing is
// held for long; only buffers far larger than a block of records are still mapped apart.
void KeepFreedMemory();

// The processors the process is allowed to run on (its affinity, as `taskset` or a job
// object sets it), not all the machine has; at least 1: the ranking pass starts no more
// threads.
unsigned UsableProcessorCount();

}  // namespace quilbex::process
