// Students joined by similar pairs: the groups the class layout shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "compare/compare.h"

// Students joined by similar pairs.
struct TGroup {
  std::vector<int32_t> members;  // document indexes, ascending
  std::vector<size_t> pairs;     // positions in pairs of the pairs at or above the minimum that join them, in pair order
  size_t strongest = 0;          // position of the most similar of those (the first in pair order among equals)
};

// The connected components of the pairs at or above minimum (union-find; two or more members
// each), most similar strongest pair first, then by first member. Identical documents are one group.
std::vector<TGroup> findGroups(std::span<const TPairResult> pairs, int32_t minimum);
