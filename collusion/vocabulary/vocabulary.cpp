// Counting chunks and intersecting two vocabularies; average constant time per chunk.
#include "vocabulary/vocabulary.h"

#include <new>

#include "base/hash.h"

namespace {

// The upper half of the hash both places a chunk and tells chunks apart before their bytes are
// compared, so that growing the table needs no hashing.
uint64_t tagOf(uint64_t hash) { return hash >> 32; }

}  // namespace

uint64_t TVocabulary::hashOf(std::string_view chunk) { return hash64(chunk); }

size_t TVocabulary::findSlot(std::string_view chunk, uint64_t hash) const {
  const size_t mask = slots.size() - 1;
  for (size_t slot = static_cast<size_t>(tagOf(hash)) & mask;; slot = (slot + 1) & mask) {
    ++probes;
    const uint64_t value = slots[slot];
    if (value == 0) return slot;
    if ((value >> 32) == tagOf(hash) && chunkOf(entries[(value & 0xffffffffu) - 1]) == chunk) return slot;
  }
}

void TVocabulary::grow() {
  std::vector<uint64_t> larger(slots.empty() ? 64 : slots.size() * 2, 0);
  const size_t mask = larger.size() - 1;
  for (uint64_t value : slots) {
    if (value == 0) continue;
    size_t slot = static_cast<size_t>(value >> 32) & mask;
    while (larger[slot] != 0) slot = (slot + 1) & mask;
    larger[slot] = value;
  }
  slots.swap(larger);
}

int32_t TVocabulary::addHashed(std::string_view chunk, uint64_t hash) {
  if (chunk.empty()) return -1;
  // At most half full, so that probe runs stay short.
  if ((entries.size() + 1) * 2 > slots.size()) grow();
  const size_t slot = findSlot(chunk, hash);
  if (slots[slot] != 0) {
    const size_t number = (slots[slot] & 0xffffffffu) - 1;
    ++entries[number].count;
    return static_cast<int32_t>(number);
  }
  // A 32-bit process reaches the string's size limit before its memory ends: same outcome.
  if (chunk.size() > arena.max_size() - arena.size()) throw std::bad_alloc();
  entries.push_back(Entry{arena.size(), static_cast<uint32_t>(chunk.size()), 1});
  arena.append(chunk);
  slots[slot] = (tagOf(hash) << 32) | entries.size();
  return static_cast<int32_t>(entries.size() - 1);
}

int32_t TVocabulary::occurrences(std::string_view chunk) const {
  if (chunk.empty()) return -1;
  if (slots.empty()) return 0;
  const uint64_t value = slots[findSlot(chunk, hashOf(chunk))];
  return value == 0 ? 0 : entries[(value & 0xffffffffu) - 1].count;
}

void TVocabulary::clear() {
  std::string().swap(arena);
  std::vector<Entry>().swap(entries);
  std::vector<uint64_t>().swap(slots);
}

int32_t TVocabulary::intersect(const TVocabulary& other, TVocabulary& common) const {
  common.clear();
  int32_t shared = 0;
  for (const Entry& entry : entries) {
    const std::string_view chunk = chunkOf(entry);
    if (other.occurrences(chunk) >= 1) {
      ++shared;
      common.addChunk(chunk);
    }
  }
  return shared;
}
