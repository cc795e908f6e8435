// Words and chunk windows: the one rule by which extraction counts chunks and the pages find them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/hash.h"

namespace words_detail {
inline constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
  return table;
}();
}  // namespace words_detail

// True for the bytes that separate words: blank, tab, line feed, vertical tab, form feed and CR.
inline bool isWordSeparator(char c) { return words_detail::kSeparators[static_cast<unsigned char>(c)]; }

// Calls visit(begin, end) for every word of text in order: the maximal runs of other bytes.
template <typename Visit>
void forEachWord(std::string_view text, Visit visit) {
  const size_t size = text.size();
  for (size_t at = 0;;) {
    while (at < size && isWordSeparator(text[at])) ++at;
    if (at == size) return;
    const size_t begin = at;
    while (at < size && !isWordSeparator(text[at])) ++at;
    visit(begin, at);
  }
}

inline uint64_t wordHash(std::string_view word) { return hash64(word); }

// A text of words words gives windowCount chunks of windowLength words each: one per window of
// size words, or one of all its words when it has fewer.
inline size_t windowCount(size_t words, size_t size) {
  if (words == 0 || size == 0) return 0;
  return words < size ? 1 : words - size + 1;
}
inline size_t windowLength(size_t words, size_t size) { return words < size ? words : size; }

// The hash of a chunk of length words from its words' hashes: equal chunks hash alike wherever
// they stand, without their bytes being read again.
inline uint64_t windowHash(const uint64_t* wordHashes, size_t length) {
  uint64_t key = length;
  for (size_t i = 0; i < length; ++i) {
    key ^= wordHashes[i] + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2);
    key *= 0xFF51AFD7ED558CCDull;
  }
  return key;
}

// The hash of a chunk given as its words joined by blanks, as windowHash gives it.
uint64_t chunkHash(std::string_view chunk);
