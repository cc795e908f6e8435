// Counting chunks; average constant time per chunk.
#include "vocabulary/vocabulary.h"

#include <new>

#include "base/words.h"

uint64_t TVocabulary::hashOf(std::string_view chunk) { return chunkHash(chunk); }

size_t TVocabulary::findSlot(std::string_view chunk, uint64_t hash) const {
  const size_t mask = slots.size() - 1;
  const uint32_t tag = tagOf(hash);
  for (size_t slot = tag & mask;; slot = (slot + 1) & mask) {
    ++probes;
    const Slot& value = slots[slot];
    if (value.entry == 0) return slot;
    if (value.tag == tag && chunkOf(value.entry - 1) == chunk) return slot;
  }
}

void TVocabulary::grow() {
  std::vector<Slot> larger(slots.empty() ? 64 : slots.size() * 2, Slot{0, 0});
  const size_t mask = larger.size() - 1;
  for (const Slot& value : slots) {
    if (value.entry == 0) continue;
    size_t slot = value.tag & mask;
    while (larger[slot].entry != 0) slot = (slot + 1) & mask;
    larger[slot] = value;
  }
  slots.swap(larger);
}

int32_t TVocabulary::addHashed(std::string_view chunk, uint64_t hash) {
  if (chunk.empty()) return -1;
  // At most half full, so that probe runs stay short.
  if ((counts.size() + 1) * 2 > slots.size()) grow();
  const size_t slot = findSlot(chunk, hash);
  if (slots[slot].entry != 0) {
    const size_t number = slots[slot].entry - 1;
    ++counts[number];
    return static_cast<int32_t>(number);
  }
  // A 32-bit process reaches the string's size limit before its memory ends: same outcome.
  if (chunk.size() > arena.max_size() - arena.size()) throw std::bad_alloc();
  starts.push_back(arena.size());
  counts.push_back(1);
  arena.append(chunk);
  slots[slot] = Slot{tagOf(hash), static_cast<uint32_t>(counts.size())};
  return static_cast<int32_t>(counts.size() - 1);
}

int32_t TVocabulary::occurrences(std::string_view chunk) const {
  if (chunk.empty()) return -1;
  if (slots.empty()) return 0;
  const Slot& value = slots[findSlot(chunk, hashOf(chunk))];
  return value.entry == 0 ? 0 : counts[value.entry - 1];
}

void TVocabulary::clear() {
  std::string().swap(arena);
  std::vector<size_t>().swap(starts);
  std::vector<int32_t>().swap(counts);
  std::vector<Slot>().swap(slots);
}
