// The pairs that get a page and the documents they show.
#include "pages/pagework.h"

#include <algorithm>
#include <cstdio>

#include "base/memory.h"

namespace {

// Prepared documents kept for later pages: enough for a class of a few thousand essays, and never
// more than a quarter of what the process can get.
size_t shownBudget() {
  constexpr size_t kMost = size_t{256} << 20;
  const uint64_t available = availableMemory();
  return available == 0 ? kMost : static_cast<size_t>(std::min<uint64_t>(kMost, available / 4));
}

}  // namespace

TPageWork::TPageWork(const TResults& results, const TPageSettings& settings, const TPassageRules& rules,
                     bool markLeftOut, std::vector<size_t> pagePairs, std::vector<size_t> useOf,
                     const std::vector<std::pair<int32_t, int32_t>>& uses)
    : pagePairs(std::move(pagePairs)),
      useOf(std::move(useOf)),
      leftOut(results.leftOutChunks),
      documents(results.documents, results.reading, settings.normalise, settings.gramsSize,
                markLeftOut ? &leftOut : nullptr, uses, shownBudget()),
      rules(rules) {}

std::unique_ptr<TPageWork> pageWork(const TResults& results, const TPageSettings& settings, TPassageRules rules,
                                    bool markLeftOut) {
  const std::span<const TPairResult> pairs = results.pairs;
  std::vector<size_t> pagePairs;
  std::vector<std::pair<int32_t, int32_t>> uses;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].similarity < results.notes.pageMinimum) continue;
    pagePairs.push_back(i);
    // A pair without its report gets no page, and needs no document.
    if (results.reported[i]) uses.emplace_back(pairs[i].first, pairs[i].second);
  }
  std::vector<size_t> useOf(pagePairs.size(), 0);
  for (size_t task = 0, use = 0; task < pagePairs.size(); ++task) {
    useOf[task] = use;
    if (results.reported[pagePairs[task]]) ++use;
  }
  rules.gramsSize = settings.gramsSize;
  return std::make_unique<TPageWork>(results, settings, rules, markLeftOut, std::move(pagePairs), std::move(useOf),
                                     uses);
}

std::string fileNameOf(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string sizeText(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}
