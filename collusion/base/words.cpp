// Hashing a chunk given as text the way its window was hashed.
#include "base/words.h"

#include <vector>

uint64_t chunkHash(std::string_view chunk) {
  // Chunks hold a few words; a small buffer on the stack covers them.
  uint64_t small[16];
  std::vector<uint64_t> large;
  uint64_t* hashes = small;
  size_t count = 0;
  forEachWord(chunk, [&](size_t begin, size_t end) {
    if (count == std::size(small)) {
      large.assign(small, small + count);
      hashes = nullptr;
    }
    const uint64_t hash = wordHash(chunk.substr(begin, end - begin));
    if (hashes != nullptr) {
      hashes[count] = hash;
    } else {
      large.push_back(hash);
    }
    ++count;
  });
  return windowHash(hashes != nullptr ? hashes : large.data(), count);
}
