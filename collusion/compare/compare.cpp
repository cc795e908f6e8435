// Choosing the pairs, counting their shared chunks and computing the similarity exactly.
#include "compare/compare.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "base/parallel.h"
#include "context/logging.h"
#include "context/progress.h"

long double extendedRatio(int64_t numerator, int64_t denominator) {
  if (numerator <= 0 || denominator <= 0) return 0;
  if (numerator > denominator) return static_cast<long double>(numerator) / denominator;  // not a similarity
  // Long division, one quotient bit at a time: 64 significant bits, then a guard bit and a sticky
  // remainder for round-to-nearest-even.
  uint64_t remainder = static_cast<uint64_t>(numerator);
  const uint64_t divisor = static_cast<uint64_t>(denominator);
  int exponent = 0;  // the value is significand * 2^(exponent - 63)
  while (remainder < divisor) {
    remainder <<= 1;
    --exponent;
  }
  uint64_t significand = 1;
  remainder -= divisor;
  for (int bit = 1; bit < 64; ++bit) {
    remainder <<= 1;
    significand <<= 1;
    if (remainder >= divisor) {
      significand |= 1;
      remainder -= divisor;
    }
  }
  remainder <<= 1;
  const bool guard = remainder >= divisor;
  if (guard) remainder -= divisor;
  const bool sticky = remainder != 0;
  if (guard && (sticky || (significand & 1))) {
    ++significand;
    if (significand == 0) {
      significand = uint64_t{1} << 63;
      ++exponent;
    }
  }
  // Converting the 64-bit significand rounds it to the long double's own precision exactly as the
  // x87 unit rounds an 80-bit value on storing it.
  return std::ldexp(static_cast<long double>(significand), exponent - 63);
}

int32_t tenThousandths(double similarity) {
  if (!(similarity > 0)) return 0;
  int exponent = 0;
  const double fraction = std::frexp(similarity, &exponent);  // similarity = fraction * 2^exponent
  const uint64_t significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
  // similarity * 10000 = significand * 625 * 2^(exponent - 49); the product fits in 64 bits.
  const uint64_t scaled = significand * 625;
  const int shift = 49 - exponent;
  if (shift >= 64) return 0;
  if (shift <= 0) return INT32_MAX;
  return static_cast<int32_t>(scaled >> shift);
}

int32_t pairSimilarity(int64_t first, int64_t second, int64_t common) {
  if (common <= 0) return 0;
  return tenThousandths(static_cast<double>(extendedRatio(common, first + second - common)));
}

void TCompareGrams::configure(const TConfig& config) {
  collusionMode = config.collusionMode;
  minSimilarity = config.minSimilarity;
  threadCount = config.threads;
}

namespace {

// The chunks a comparison counts: without those left out once numbered.
int64_t comparedCount(const TDocument& document) {
  return document.hasChunkIds() ? document.comparedChunkCount() : document.chunkCount();
}

}  // namespace

long double TCompareGrams::computeSimilarity(const TDocument& first, const TDocument& second, int32_t common) {
  if (common <= 0) return 0;
  const int64_t all = comparedCount(first) + comparedCount(second) - common;
  return extendedRatio(common, all);
}

namespace {

// For every chunk number, the documents holding it in ascending order, in one array.
struct TPostings {
  std::vector<uint32_t> start;  // documents of chunk c: documents[start[c] .. start[c + 1])
  std::vector<int32_t> documents;

  explicit TPostings(const std::vector<const TDocument*>& set) {
    uint32_t chunks = 0;
    for (const TDocument* document : set) {
      if (!document->comparedChunkIds().empty()) chunks = std::max(chunks, document->comparedChunkIds().back() + 1);
    }
    start.assign(static_cast<size_t>(chunks) + 1, 0);
    for (const TDocument* document : set) {
      for (const uint32_t id : document->comparedChunkIds()) ++start[id + 1];
    }
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    documents.resize(start.back());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t d = 0; d < set.size(); ++d) {
      for (const uint32_t id : set[d]->comparedChunkIds()) documents[fill[id]++] = static_cast<int32_t>(d);
    }
  }
};

}  // namespace

TComparison TCompareGrams::compareAll(const TFiles& files) {
  TComparison comparison;
  const int count = files.size();
  std::vector<const TDocument*> set;
  for (int i = 0; i < count; ++i) set.push_back(files.document(i));
  const TPostings postings(set);

  // Archived documents follow the study's: each study document meets every one of them, and they
  // never meet each other.
  int study = 0;
  while (study < count && !set[static_cast<size_t>(study)]->isArchived()) ++study;
  const bool archived = study < count;
  const int firsts = collusionMode == 2 ? (archived ? study : 1) : collusionMode == 3 ? std::min(study, count - 1) : 0;
  // The first partner of document i.
  const auto firstPartner = [&](int i) { return collusionMode == 3 || i == 0 ? i + 1 : study; };
  int64_t pairsInAll = 0;
  for (int i = 0; i < firsts; ++i) pairsInAll += count - firstPartner(i);
  // No more workers, and so no more per-worker counts, than first documents.
  const TParallelTasks parallel(threadCount, static_cast<size_t>(std::max(firsts, 0)));
  // Per thread, the shared chunks of the current first document with every other one.
  std::vector<std::vector<int32_t>> shared(static_cast<size_t>(parallel.size()));
  std::vector<std::vector<TPairResult>> results(firsts > 0 ? static_cast<size_t>(firsts) : 0);
  progressStart("pairs compared", pairsInAll);
  parallel.run(
      results.size(),
      [&](size_t task, int worker) {
        const int i = static_cast<int>(task);
        std::vector<int32_t>& common = shared[static_cast<size_t>(worker)];
        common.assign(static_cast<size_t>(count), 0);
        for (const uint32_t id : set[task]->comparedChunkIds()) {
          // Ascending documents: walk back from the last while they come after i.
          for (uint32_t k = postings.start[id + 1]; k > postings.start[id];) {
            const int32_t j = postings.documents[--k];
            if (j <= i) break;
            ++common[static_cast<size_t>(j)];
          }
        }
        const int64_t chunks1 = comparedCount(*set[task]);
        for (int j = firstPartner(i); j < count; ++j) {
          const int32_t shares = common[static_cast<size_t>(j)];
          const int64_t chunks2 = comparedCount(*set[static_cast<size_t>(j)]);
          // Far below the minimum: no need for the exact division.
          if (minSimilarity > 0 && int64_t{shares} * 10000 < (minSimilarity - 1) * (chunks1 + chunks2 - shares)) continue;
          const int32_t value = pairSimilarity(chunks1, chunks2, shares);
          if (value < minSimilarity) continue;
          results[task].push_back(TPairResult{i, j, static_cast<int32_t>(chunks1), static_cast<int32_t>(chunks2), shares, value});
        }
      },
      [&](size_t task) {
        comparison.pairs.insert(comparison.pairs.end(), results[task].begin(), results[task].end());
        std::vector<TPairResult>().swap(results[task]);
        const int64_t done = count - firstPartner(static_cast<int>(task));
        comparison.compared += done;
        progressAdvance(done);
      });
  progressEnd();
  // Archived documents sharing too little to reach the minimum with any study document were left
  // in the archive: their pairs were compared all the same.
  if (collusionMode >= 2) comparison.compared += int64_t{study} * archivedNotLoaded;
  return comparison;
}

void sharedChunks(const TDocument& first, const TDocument& second, std::vector<std::string_view>& chunks) {
  // The shared numbers from the top down: the vocabulary file lists equal counts in descending
  // byte order, which number order follows.
  chunks.clear();
  const std::vector<uint32_t>& a = first.comparedChunkIds();
  const std::vector<uint32_t>& b = second.comparedChunkIds();
  const TChunkDictionary* dictionary = first.chunkDictionary();
  const std::vector<uint32_t>& fewer = a.size() <= b.size() ? a : b;
  const std::vector<uint32_t>& more = a.size() <= b.size() ? b : a;
  if (fewer.size() * 16 < more.size()) {
    // A short document against a long one, as every document meets the study's longest: each of
    // the few is looked up among the many rather than the many walked through.
    auto end = more.end();
    for (auto x = fewer.rbegin(); x != fewer.rend() && end != more.begin(); ++x) {
      end = std::lower_bound(more.begin(), end, *x);
      if (end != more.end() && *end == *x) chunks.push_back(dictionary->chunk(*x));
    }
    return;
  }
  for (size_t x = a.size(), y = b.size(); x > 0 && y > 0;) {
    if (a[x - 1] > b[y - 1]) {
      --x;
    } else if (a[x - 1] < b[y - 1]) {
      --y;
    } else {
      chunks.push_back(dictionary->chunk(a[--x]));
      --y;
    }
  }
}
