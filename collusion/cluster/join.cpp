// Prefix and length filters of the exact set-similarity join.
#include "cluster/join.h"

#include <cstddef>

namespace {

// ceil((minimum - 1) * size / 10000): the overlap a set of size chunks needs at the least.
int64_t neededOverlap(int64_t size, int32_t minimum) {
  const int64_t below = minimum > 1 ? minimum - 1 : 0;
  return (below * size + 9999) / 10000;
}

}  // namespace

int64_t prefixLength(int64_t size, int32_t minimum) {
  if (size <= 0) return 0;
  const int64_t length = size - neededOverlap(size, minimum) + 1;
  return length > size ? size : length;
}

bool sizesCanMeet(int64_t first, int64_t second, int32_t minimum) {
  if (minimum <= 1) return true;
  const int64_t smaller = first < second ? first : second;
  const int64_t larger = first < second ? second : first;
  // Jaccard is at most smaller / larger.
  return (int64_t{minimum} - 1) * larger <= 10000 * smaller;
}

void candidatePairs(const std::vector<TSizedDocument>& holders, int mode, int32_t minimum,
                    std::vector<int32_t>& pairs) {
  for (size_t a = 0; a < holders.size(); ++a) {
    if (mode == 2 && holders[a].document != 0) break;
    for (size_t b = a + 1; b < holders.size(); ++b) {
      if (!sizesCanMeet(holders[a].size, holders[b].size, minimum)) continue;
      pairs.push_back(holders[a].document);
      pairs.push_back(holders[b].document);
    }
  }
}
