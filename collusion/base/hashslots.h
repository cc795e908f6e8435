// Slots found by hash: the one open-addressing table behind the vocabulary, the chunk dictionary's
// shards and the run's output paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The usual slot: an entry's number beside the upper half of its hash. The half tells entries apart
// before their keys are compared, and places them again when the table grows, so that growing
// needs no hashing. Two 32-bit halves rather than one 64-bit value, which a 32-bit process handles
// in pieces.
struct TTaggedEntry {
  uint32_t tag;    // tagOf the entry's hash
  uint32_t entry;  // its number + 1; 0 marks a free slot

  static uint32_t tagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  static TTaggedEntry of(uint64_t hash, size_t number) {
    return TTaggedEntry{tagOf(hash), static_cast<uint32_t>(number + 1)};
  }
  bool free() const { return entry == 0; }
  size_t home() const { return tag; }
  size_t number() const { return entry - 1; }
};

// A power-of-two array of slots probed linearly from a slot's home, at most half full so that
// probe runs stay short; kFirstSlots when first used, doubled as it fills. A Slot value-initialised
// is free (free()), and home() gives where a taken one belongs, from which growing places it again.
// The owner keeps the entries and their keys: the table only finds them. kCountProbes keeps
// probeCount, at a store per probe that the hottest tables go without.
template <typename Slot, size_t kFirstSlots, bool kCountProbes = false>
class THashSlots {
  static_assert(kFirstSlots > 0 && (kFirstSlots & (kFirstSlots - 1)) == 0, "a power of two");

 public:
  // Before each add to a table of entries entries (the owner counts them, as it numbers them):
  // doubles the table when one more would fill it past half.
  void makeRoom(size_t entries) {
    if ((entries + 1) * 2 > slots.size()) grow();
  }
  // The taken slot that matches (matches(slot)) on the probe from home, or else the free slot that
  // ends it. Not on an empty table.
  template <typename Matches>
  size_t find(size_t home, Matches matches) const {
    const size_t mask = slots.size() - 1;
    for (size_t slot = home & mask;; slot = (slot + 1) & mask) {
      if constexpr (kCountProbes) ++probes;
      const Slot& value = slots[slot];
      if (value.free() || matches(value)) return slot;
    }
  }
  const Slot& operator[](size_t slot) const { return slots[slot]; }
  // Takes the free slot find gave for a new entry.
  void fill(size_t slot, const Slot& value) { slots[slot] = value; }
  // A hint that a probe from home comes next: its slot is fetched into the cache meanwhile.
  void prefetch(size_t home) const {
    if (!slots.empty()) __builtin_prefetch(&slots[home & (slots.size() - 1)]);
  }
  bool empty() const { return slots.empty(); }
  size_t size() const { return slots.size(); }
  // Slots inspected so far by finds, when counted: a spread-out hash keeps this near one per find.
  uint64_t probeCount() const { return probes; }
  // Frees the slots once nothing is added or looked up any more.
  void release() { std::vector<Slot>().swap(slots); }

 private:
  // Out of line: it runs a few dozen times in a table's life, and inlined it would crowd the adds.
  [[gnu::noinline]] void grow() {
    std::vector<Slot> larger(slots.empty() ? kFirstSlots : slots.size() * 2, Slot{});
    const size_t mask = larger.size() - 1;
    for (const Slot& value : slots) {
      if (value.free()) continue;
      size_t slot = value.home() & mask;
      while (!larger[slot].free()) slot = (slot + 1) & mask;
      larger[slot] = value;
    }
    slots.swap(larger);
  }

  std::vector<Slot> slots;
  mutable uint64_t probes = 0;
};

// In a table of TTaggedEntry: the slot of the entry of this hash whose key sameKey(number) says is
// the one looked for, or the free slot where it belongs.
template <size_t kFirstSlots, bool kCountProbes, typename SameKey>
size_t findTagged(const THashSlots<TTaggedEntry, kFirstSlots, kCountProbes>& slots, uint64_t hash, SameKey sameKey) {
  const uint32_t tag = TTaggedEntry::tagOf(hash);
  return slots.find(tag, [&](const TTaggedEntry& value) { return value.tag == tag && sameKey(value.number()); });
}
