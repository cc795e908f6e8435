// The memory a process can get, and the figure tests put in its place.
#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

TEST(AvailableMemory, IsKnownAndWithinTheAddressSpaceUnlessInjected) {
  const uint64_t system = availableMemory();
  EXPECT_GT(system, 0u);
  EXPECT_LE(system, std::numeric_limits<size_t>::max());
  setAvailableMemoryForTesting(12345);
  EXPECT_EQ(availableMemory(), 12345u);
  setAvailableMemoryForTesting(0);
  EXPECT_GT(availableMemory(), 0u);
}
