// Asking the system how much memory is left.
#include "base/memory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>

#include "base/system.h"

namespace {

std::atomic<uint64_t> injected{0};

// A 32-bit process cannot hold more than its address space, whatever the machine has.
uint64_t withinAddressSpace(uint64_t bytes) {
  return std::min<uint64_t>(bytes, std::numeric_limits<size_t>::max());
}

}  // namespace

uint64_t availableMemory() {
  const uint64_t test = injected.load();
  if (test != 0) return test;
  return withinAddressSpace(systemAvailableMemory());
}

void setAvailableMemoryForTesting(uint64_t bytes) { injected.store(bytes); }
