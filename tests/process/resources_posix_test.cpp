// Tests of the count of processors this process may run on, on a POSIX host.
#include "process/resources.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace quilbex::process {
namespace {

TEST(UsableProcessorCountTest, AtLeastOneAndNoMoreThanTheMachineHas) {
  const unsigned count = UsableProcessorCount();
  EXPECT_GE(count, 1u);
  if (std::thread::hardware_concurrency() > 0) {
    EXPECT_LE(count, std::thread::hardware_concurrency());
  }
}

#ifdef __linux__
// As `taskset -c N` starts a run: the count is of the processors allowed, not of all.
TEST(UsableProcessorCountTest, FollowsTheAffinityMask) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  unsigned counted = 0;
  // The mask is set on a thread of its own, so the suite's other threads keep theirs.
  std::thread one_processor([&] {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(first, &only);
    if (::sched_setaffinity(0, sizeof only, &only) == 0) counted = UsableProcessorCount();
  });
  one_processor.join();
  EXPECT_EQ(counted, 1u);
  EXPECT_EQ(UsableProcessorCount(), static_cast<unsigned>(CPU_COUNT(&allowed)));
}
#endif

}  // namespace
}  // namespace quilbex::process
