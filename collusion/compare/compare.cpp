// Choosing the pairs, counting their shared chunks and computing the similarity exactly.
#include "compare/compare.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "base/parallel.h"
#include "base/postings.h"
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

long double TCompareGrams::computeSimilarity(const TChunkSet& first, const TChunkSet& second, int32_t common) {
  if (common <= 0) return 0;
  const int64_t all = int64_t{first.comparedCount()} + second.comparedCount() - common;
  return extendedRatio(common, all);
}

namespace {

// For every chunk number, the documents holding it in ascending order, in one array.
struct TPostings {
  std::vector<uint32_t> start;  // documents of chunk c: documents[start[c] .. start[c + 1])
  std::vector<int32_t> documents;

  explicit TPostings(const std::vector<TChunkSet>& sets) {
    uint32_t chunks = 0;
    for (const TChunkSet& set : sets) {
      if (!set.comparedIds().empty()) chunks = std::max(chunks, set.comparedIds().back() + 1);
    }
    buildPostings(
        chunks,
        [&](auto&& emit) {
          for (size_t d = 0; d < sets.size(); ++d) {
            for (const uint32_t id : sets[d].comparedIds()) emit(id, static_cast<int32_t>(d));
          }
        },
        start, documents);
  }
};

}  // namespace

TComparison TCompareGrams::compareAll(const TFiles& files, const TChunkSets& numbered) {
  TComparison comparison;
  const int count = files.size();
  const std::vector<TChunkSet>& set = numbered.sets;
  const TPostings postings(set);

  // Archived documents follow the study's: each study document meets every one of them, and they
  // never meet each other.
  int study = 0;
  while (study < count && !files.document(study)->names().archived()) ++study;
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
        for (const uint32_t id : set[task].comparedIds()) {
          // Ascending documents: walk back from the last while they come after i.
          for (uint32_t k = postings.start[id + 1]; k > postings.start[id];) {
            const int32_t j = postings.documents[--k];
            if (j <= i) break;
            ++common[static_cast<size_t>(j)];
          }
        }
        const int64_t chunks1 = set[task].comparedCount();
        for (int j = firstPartner(i); j < count; ++j) {
          const int32_t shares = common[static_cast<size_t>(j)];
          const int64_t chunks2 = set[static_cast<size_t>(j)].comparedCount();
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
  return comparison;
}
