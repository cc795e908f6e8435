// The postings table's rows: a chunk hash's bucket and key, and a bucket's entries as bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/store.h"

// The bits after the bucket's that tell chunks apart within it.
constexpr int kKeyBits = 24;

inline uint32_t bucketOf(uint64_t hash) { return static_cast<uint32_t>(hash >> (64 - TArchive::kBucketBits)); }
inline uint32_t keyOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> (64 - TArchive::kBucketBits - kKeyBits)) & ((1u << kKeyBits) - 1);
}

// Seven bits a byte, low first, the top bit set on every byte but the last.
void putVarint(std::string& out, uint64_t value);
// False at the end of the bytes or on a value longer than 64 bits.
bool getVarint(const unsigned char*& at, const unsigned char* end, uint64_t& value);

// One (key, document, count) of a bucket.
struct TBucketPosting {
  uint32_t key;
  int64_t document;
  int32_t count;
  bool operator<(const TBucketPosting& other) const {
    return key != other.key ? key < other.key : document < other.document;
  }
};

// A bucket's entries, postings given in order: per key, ascending, its documents ascending as
// deltas, each with its count.
void encodeBucket(const std::vector<TBucketPosting>& postings, std::string& out);

// Calls visit(key, document, count) for each posting; false for bytes that are no bucket.
template <typename Visit>
bool decodeBucket(const void* data, int size, Visit visit) {
  const unsigned char* at = static_cast<const unsigned char*>(data);
  const unsigned char* const end = at + (size > 0 ? size : 0);
  while (at < end) {
    if (end - at < 3) return false;
    const uint32_t key = (uint32_t{at[0]} << 16) | (uint32_t{at[1]} << 8) | at[2];
    at += 3;
    uint64_t count = 0;
    if (!getVarint(at, end, count)) return false;
    int64_t document = 0;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t delta = 0;
      uint64_t occurrences = 0;
      if (!getVarint(at, end, delta) || !getVarint(at, end, occurrences)) return false;
      document += static_cast<int64_t>(delta);
      visit(key, document, static_cast<int32_t>(std::min<uint64_t>(occurrences, INT32_MAX)));
    }
  }
  return true;
}
