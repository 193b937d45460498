// How many processors this process may run on: the ranking pass starts no more threads.
#pragma once

namespace quilbex::process {

// The processors the process is allowed to run on (its affinity, as `taskset` or a job
// object sets it), not all the machine has; at least 1.
unsigned UsableProcessorCount();

}  // namespace quilbex::process
