// The ranking of pairs and the figures' text.
#include "results/figures.h"

#include <algorithm>
#include <numeric>

std::vector<size_t> rankedPairs(std::span<const TPairResult> pairs) {
  std::vector<size_t> order(pairs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The positions start ascending, so the stable sort leaves pairs equal in both figures in pair
  // order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (pairs[a].similarity != pairs[b].similarity) return pairs[a].similarity > pairs[b].similarity;
    return pairs[a].common > pairs[b].common;
  });
  return order;
}

int32_t containment(int32_t common, int32_t chunks) {
  if (chunks <= 0 || common <= 0) return 0;
  // The product needs 64 bits: 300000 shared chunks times 10000 is already past int32_t. 1 of 3
  // gives 3333, and common above chunks is capped at 10000.
  return static_cast<int32_t>(std::min<int64_t>(10000, int64_t{common} * 10000 / chunks));
}

std::string fractionText(int32_t tenThousandths) {
  if (tenThousandths < 0) tenThousandths = 0;
  std::string digits = std::to_string(tenThousandths % 10000);
  // Pads the remainder to four digits: 5 becomes "0" + "." + "000" + "5".
  return std::to_string(tenThousandths / 10000) + "." + std::string(4 - digits.size(), '0') + digits;
}
