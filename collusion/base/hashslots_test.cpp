// The table's placement is checked slot by slot: probing, wrapping and growing are what its owners
// cannot see go wrong until a chunk is counted twice or lost.
#include "base/hashslots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An owner as the vocabulary is one: keys by number, each placed by the tag its case gives it.
struct TKeys {
  std::vector<std::string> keys;
  THashSlots<TTaggedEntry, 4, true> slots;

  static uint64_t hashOf(uint32_t tag) { return uint64_t{tag} << 32; }
  size_t slotOf(const std::string& key, uint32_t tag) const {
    return findTagged(slots, hashOf(tag), [&](size_t number) { return keys[number] == key; });
  }
  size_t add(const std::string& key, uint32_t tag) {
    slots.makeRoom(keys.size());
    const size_t slot = slotOf(key, tag);
    if (!slots[slot].free()) return slots[slot].number();
    keys.push_back(key);
    slots.fill(slot, TTaggedEntry::of(hashOf(tag), keys.size() - 1));
    return keys.size() - 1;
  }
};

struct TKeyed {
  std::string key;
  uint32_t tag;
};

}  // namespace

TEST(HashSlots, PlacesProbesAndGrowsSlotBySlot) {
  struct Case {
    const char* what;
    std::vector<TKeyed> adds;
    size_t size;                   // slots afterwards
    std::vector<size_t> slotOf;    // each add's slot afterwards, in the order of adds
    uint64_t probes;               // by the adds
  };
  const Case cases[] = {
      {"nothing added: no slots", {}, 0, {}, 0},
      // The first entry is number 0, kept as 1: were it kept as 0 the second would take its slot.
      {"one tag: the key tells entries apart", {{"a", 1}, {"b", 1}}, 4, {1, 2}, 1 + 2},
      {"a probe wraps past the last slot", {{"x", 3}, {"y", 3}}, 4, {3, 0}, 1 + 2},
      // The third add doubles first; p and q are placed again by their tags, r then probes past p.
      {"growing places entries by their tags", {{"p", 1}, {"q", 5}, {"r", 9}}, 8, {1, 5, 2}, 1 + 2 + 2},
      // A repeat still makes room first, as an add of a new key would.
      {"a repeat makes room too", {{"m", 0}, {"n", 2}, {"m", 0}}, 8, {0, 2, 0}, 1 + 1 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKeys table;
    for (const TKeyed& add : c.adds) table.add(add.key, add.tag);
    EXPECT_EQ(table.slots.probeCount(), c.probes);
    ASSERT_EQ(table.slots.size(), c.size);
    for (size_t i = 0; i < c.adds.size(); ++i) {
      const size_t slot = table.slotOf(c.adds[i].key, c.adds[i].tag);
      EXPECT_EQ(slot, c.slotOf[i]) << c.adds[i].key;
      EXPECT_EQ(table.keys[table.slots[slot].number()], c.adds[i].key);
    }
    if (c.size > 0) {
      // A key not added, on the tag of one that is: the free slot that ends the probe.
      const TKeyed& absent = c.adds.front();
      EXPECT_TRUE(table.slots[table.slotOf(absent.key + "?", absent.tag)].free());
    }
  }
}

TEST(HashSlots, ManyEntriesStayFoundThroughEveryDoubling) {
  TKeys table;
  const uint32_t count = 1000;
  // Tags crowded into few homes, so that long probe runs are moved by every doubling.
  for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(table.add("key" + std::to_string(i), i * 7 % 300), i);
  EXPECT_EQ(table.slots.size(), 2048u);  // the least power of two at least twice the entries
  for (uint32_t i = 0; i < count; ++i) {
    const std::string key = "key" + std::to_string(i);
    ASSERT_EQ(table.add(key, i * 7 % 300), i) << key;
  }
  EXPECT_EQ(table.keys.size(), count);
}

TEST(HashSlots, ReleasingFreesTheSlotsAndAFreshStartWorks) {
  TKeys table;
  table.add("a", 1);
  table.add("b", 2);
  table.slots.release();
  EXPECT_TRUE(table.slots.empty());
  EXPECT_EQ(table.slots.size(), 0u);
  table.slots.prefetch(1);  // harmless without slots
  table.keys.clear();
  EXPECT_EQ(table.add("c", 1), 0u);
  EXPECT_EQ(table.slots.size(), 4u);
  EXPECT_EQ(table.slotOf("c", 1), 1u);
}
