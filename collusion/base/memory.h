// How much memory this process can get: asked before a large document is read.
#pragma once

#include <cstdint>

// Bytes of memory this process can still get for its data: on Linux what the system reports
// available to new work (MemAvailable, else the physical memory), on Windows the available
// physical memory; never more than the address space a 32-bit process has. 0 when unknown.
uint64_t availableMemory();

// Makes availableMemory report bytes instead of asking the system (0 asks it again), so that a
// test can see what a run does on a small machine without filling a large one.
void setAvailableMemoryForTesting(uint64_t bytes);
