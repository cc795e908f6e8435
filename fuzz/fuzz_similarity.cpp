// The similarity arithmetic against exact integer references.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "compare/compare.h"
#include "fuzz_support.h"

namespace {

// numerator / denominator rounded to nearest even with a 64-bit significand, for 0 < n <= d.
long double exactRatio(uint64_t numerator, uint64_t denominator) {
  // The numerator must not be zero, or the loop below would never end. Doubling stops with the
  // quotient in 2^63 to 2^64 - 1, exactly 64 bits: 1/3 stops at shift 65, 1/1 at shift 63.
  int shift = 0;
  unsigned __int128 scaled = numerator;
  while ((scaled << 1) / denominator < (static_cast<unsigned __int128>(1) << 64)) {
    scaled <<= 1;
    ++shift;
  }
  unsigned __int128 quotient = scaled / denominator;
  const unsigned __int128 remainder = scaled % denominator;
  if (2 * remainder > denominator || (2 * remainder == denominator && (quotient & 1))) ++quotient;
  // Rounding up can carry to 2^64, which the cast to 64 bits would turn into 0; halving it loses
  // nothing.
  if (quotient >> 64) {
    quotient >>= 1;
    --shift;
  }
  return std::ldexp(static_cast<long double>(static_cast<uint64_t>(quotient)), -shift);
}

// similarity * 10000 truncated, computed on the exact binary value of the double.
int32_t exactTenThousandths(double similarity) {
  // Written as a negation so that NaN gives 0 too, along with zero and negatives.
  if (!(similarity > 0)) return 0;
  int exponent = 0;
  const double fraction = std::frexp(similarity, &exponent);
  // A double has 53 significant bits, so this is a whole number and nothing is rounded. For 0.5 it
  // is 2^52 with exponent 0, and 2^52 * 10000 >> 53 gives 5000.
  const unsigned __int128 significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const unsigned __int128 product = significand * 10000;
  const int shift = 53 - exponent;
  if (shift <= 0) return INT32_MAX;
  // The product is below 2^67, so the result is 0 anyway, and shifting a 128-bit value by 128 or
  // more is undefined.
  if (shift >= 128) return 0;
  const unsigned __int128 value = product >> shift;
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  int64_t a = 0;
  int64_t b = 0;
  std::memcpy(&a, data, 8);
  std::memcpy(&b, data + 8, 8);
  // Counts of chunks: non-negative and below 2^62 in any study.
  uint64_t numerator = static_cast<uint64_t>(a) >> (2 + data[0] % 61);
  uint64_t denominator = static_cast<uint64_t>(b) >> (2 + data[8] % 61);
  // Keeps the ratio at most 1, as exactRatio requires.
  if (numerator > denominator) std::swap(numerator, denominator);
  if (numerator == 0) {
    FUZZ_CHECK(extendedRatio(0, static_cast<int64_t>(denominator)) == 0);
    return 0;
  }
  const long double ratio = extendedRatio(static_cast<int64_t>(numerator), static_cast<int64_t>(denominator));
  FUZZ_CHECK(ratio == exactRatio(numerator, denominator));
  const double similarity = static_cast<double>(ratio);
  FUZZ_CHECK(tenThousandths(similarity) == exactTenThousandths(similarity));
  if (size >= 24) {
    double any = 0;
    std::memcpy(&any, data + 16, 8);
    // The range tests come first, so NaN, infinities and values outside 0 to 1 pass without
    // calling either function.
    FUZZ_CHECK(!(std::isfinite(any) && any >= 0 && any <= 1 && tenThousandths(any) != exactTenThousandths(any)));
  }
  return 0;
}
