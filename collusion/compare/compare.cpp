// Choosing the pairs, counting their shared chunks and computing the similarity exactly.
#include "compare/compare.h"

#include <cmath>

#include "base/text.h"
#include "base/textfile.h"
#include "context/logging.h"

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

void TCompareGrams::configure(const TConfig& config) { collusionMode = config.collusionMode; }

long double TCompareGrams::computeSimilarity(const TDocument& first, const TDocument& second, int32_t common) {
  if (common <= 0) return 0;
  const int64_t all = static_cast<int64_t>(first.chunkCount()) + second.chunkCount() - common;
  return extendedRatio(common, all);
}

std::unique_ptr<TKeyValueFile> TCompareGrams::comparePair(const TDocument& first, const TDocument& second,
                                                          TVocabulary& common) {
  auto record = std::make_unique<TKeyValueFile>();
  const int32_t chunks1 = first.chunkCount();
  const int32_t chunks2 = second.chunkCount();
  // Walk the smaller vocabulary, look up in the larger.
  int32_t shared = 0;
  if (chunks1 < chunks2) {
    if (second.vocabulary() != nullptr) shared = first.countCommonChunks(*second.vocabulary(), common);
  } else if (first.vocabulary() != nullptr) {
    shared = second.countCommonChunks(*first.vocabulary(), common);
  }
  const double similarity = static_cast<double>(computeSimilarity(first, second, shared));
  record->setValue("file1Name", first.fileName());
  record->setValue("file2Name", second.fileName());
  record->setValue("chunksInDoc1", intToText(chunks1));
  record->setValue("chunksInDoc2", intToText(chunks2));
  record->setValue("commonChunks", intToText(shared));
  record->setValue("similarity", intToText(tenThousandths(similarity)));
  return record;
}

int32_t TCompareGrams::compareAll(TFiles& files, TReports& reports) {
  const int count = files.size();
  const int firsts = collusionMode == 2 ? 1 : collusionMode == 3 ? count - 1 : 0;
  int32_t added = 0;
  for (int i = 0; i < firsts; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const TDocument& first = *files.document(i);
      const TDocument& second = *files.document(j);
      auto common = std::make_unique<TVocabulary>();
      const std::unique_ptr<TKeyValueFile> record = comparePair(first, second, *common);
      if (reports.add(*record, common)) {
        ++added;
      } else {
        logError("warning_report_not_added", first.fileName() + second.fileName());
      }
    }
  }
  return added;
}
