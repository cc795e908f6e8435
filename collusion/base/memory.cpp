// Asking the system how much memory is left.
#include "base/memory.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::atomic<uint64_t> injected{0};

// A 32-bit process cannot hold more than its address space, whatever the machine has.
uint64_t withinAddressSpace(uint64_t bytes) {
  return std::min<uint64_t>(bytes, std::numeric_limits<size_t>::max());
}

#ifndef _WIN32
// MemAvailable of /proc/meminfo in bytes, 0 when the kernel gives none.
uint64_t memAvailable() {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (file == nullptr) return 0;
  char line[256];
  unsigned long long kilobytes = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) break;
  }
  std::fclose(file);
  return static_cast<uint64_t>(kilobytes) * 1024;
}
#endif

}  // namespace

uint64_t availableMemory() {
  const uint64_t test = injected.load();
  if (test != 0) return test;
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  // ullAvailVirtual is what is left of this process's own address space: the bound at 32 bits.
  return withinAddressSpace(std::min<uint64_t>(status.ullAvailPhys, status.ullAvailVirtual));
#else
  uint64_t bytes = memAvailable();
  if (bytes == 0) {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  }
  return withinAddressSpace(bytes);
#endif
}

void setAvailableMemoryForTesting(uint64_t bytes) { injected.store(bytes); }
