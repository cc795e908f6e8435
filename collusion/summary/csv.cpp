// RFC 4180 fields and the ranking of pairs.
#include "summary/csv.h"

#include <algorithm>
#include <numeric>

#include "summary/html.h"

// Makes the summary's CSV rows and their order: csvRow passes both paths through csvField, and
// rankedPairs sorts positions, so the pairs themselves stay in place.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    // Doubles an inner quote: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::vector<size_t> rankedPairs(const std::vector<TPairResult>& pairs) {
  std::vector<size_t> order(pairs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Of two pairs at 2899, one with 8 shared chunks comes before one with 3.
    if (pairs[a].similarity != pairs[b].similarity) return pairs[a].similarity > pairs[b].similarity;
    return pairs[a].common > pairs[b].common;
  });
  return order;
}

std::string csvRow(const TPairResult& pair, std::string_view firstPath, std::string_view secondPath) {
  return csvField(firstPath) + "," + csvField(secondPath) + "," + std::to_string(pair.chunks1) + "," +
         std::to_string(pair.chunks2) + "," + std::to_string(pair.common) + "," + fractionText(pair.similarity) +
         "\n";
}
