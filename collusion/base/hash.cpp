// XXH64, written from its published description; loads are little-endian byte by byte so that the
// value does not depend on the host.
#include "base/hash.h"

namespace {

// Input of 32 bytes or more is folded through four lanes that are then merged into one value;
// shorter input starts from the seed and a constant. The length is added, the remaining bytes
// follow in eights, at most one four and then singles, and a last round of shifts and
// multiplications spreads every bit. All arithmetic is unsigned and relies on wrapping modulo
// 2^64.
constexpr uint64_t prime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t prime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t prime3 = 0x165667B19E3779F9ull;
constexpr uint64_t prime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t prime5 = 0x27D4EB2F165667C5ull;

uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

uint64_t load64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

uint64_t load32(const unsigned char* p) {
  // Each byte is widened before its shift; as an int, a p[3] of 0x80 or more would reach the sign
  // bit.
  return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24;
}

uint64_t round(uint64_t acc, uint64_t input) {
  acc += input * prime2;
  acc = rotl(acc, 31);
  return acc * prime1;
}

uint64_t mergeRound(uint64_t acc, uint64_t value) {
  acc ^= round(0, value);
  return acc * prime1 + prime4;
}

}  // namespace

uint64_t hash64(std::string_view bytes, uint64_t seed) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  uint64_t h;
  if (bytes.size() >= 32) {
    uint64_t v1 = seed + prime1 + prime2, v2 = seed + prime2, v3 = seed, v4 = seed - prime1;
    for (; end - p >= 32; p += 32) {
      v1 = round(v1, load64(p));
      v2 = round(v2, load64(p + 8));
      v3 = round(v3, load64(p + 16));
      v4 = round(v4, load64(p + 24));
    }
    h = rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18);
    h = mergeRound(h, v1);
    h = mergeRound(h, v2);
    h = mergeRound(h, v3);
    h = mergeRound(h, v4);
  } else {
    h = seed + prime5;
  }
  h += static_cast<uint64_t>(bytes.size());
  // The tail after the lanes: 47 bytes leave 15, taken as 8, 4 and three single bytes.
  for (; end - p >= 8; p += 8) h = rotl(h ^ round(0, load64(p)), 27) * prime1 + prime4;
  if (end - p >= 4) {
    h = rotl(h ^ (load32(p) * prime1), 23) * prime2 + prime3;
    p += 4;
  }
  for (; p < end; ++p) h = rotl(h ^ (*p * prime5), 11) * prime1;
  h ^= h >> 33;
  h *= prime2;
  h ^= h >> 29;
  h *= prime3;
  h ^= h >> 32;
  return h;
}
