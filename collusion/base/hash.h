// A 64-bit string hash that is the same on every platform and width.
#pragma once

#include <cstdint>
#include <string_view>

// XXH64 with seed 0. Unlike std::hash, whose size_t is 32 bits on i686, every bit is filled at
// every width, so tables that take their slot and tag from different halves stay spread out.
uint64_t hash64(std::string_view bytes, uint64_t seed = 0);
