// Counting chunks; average constant time per chunk.
#include "vocabulary/vocabulary.h"

#include <new>

#include "base/words.h"

// Adding, looking up and callers that hash ahead all come through this one function, so a chunk
// gets the same slot whichever way it arrives.
uint64_t TVocabulary::hashOf(std::string_view chunk) { return chunkHash(chunk); }

size_t TVocabulary::findSlot(std::string_view chunk, uint64_t hash) const {
  return findTagged(slots, hash, [&](size_t number) { return chunkOf(number) == chunk; });
}

// Room is made before the search because the slot found must still be the right one when it is
// filled further down. A chunk met again only has its count raised.
int32_t TVocabulary::addHashed(std::string_view chunk, uint64_t hash) {
  if (chunk.empty()) return -1;
  slots.makeRoom(counts.size());
  const size_t slot = findSlot(chunk, hash);
  if (!slots[slot].free()) {
    const size_t number = slots[slot].number();
    ++counts[number];
    return static_cast<int32_t>(number);
  }
  // A 32-bit process reaches the string's size limit before its memory ends: same outcome.
  if (chunk.size() > arena.max_size() - arena.size()) throw std::bad_alloc();
  // The start is the arena's size before the append, which is also where chunkOf ends the previous
  // chunk.
  starts.push_back(arena.size());
  counts.push_back(1);
  arena.append(chunk);
  slots.fill(slot, TTaggedEntry::of(hash, counts.size() - 1));
  return static_cast<int32_t>(counts.size() - 1);
}

int32_t TVocabulary::occurrences(std::string_view chunk) const {
  if (chunk.empty()) return -1;
  // With no table there is no slot to read, so the search is skipped.
  if (slots.empty()) return 0;
  const TTaggedEntry& value = slots[findSlot(chunk, hashOf(chunk))];
  return value.free() ? 0 : counts[value.number()];
}

void TVocabulary::clear() {
  // Swapping with a temporary gives the memory back, which the containers' own clear need not do.
  std::string().swap(arena);
  std::vector<size_t>().swap(starts);
  std::vector<int32_t>().swap(counts);
  slots.release();
}
