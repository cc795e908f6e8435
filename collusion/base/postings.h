// Postings: items grouped by a small integer key (a counting sort), for the indexes of "which items
// have key k" that are built in one pass on one thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Groups the items visit gives by key: visit(emit) calls emit(key, value) for each item, with keys
// below keys, and is called twice (to count, then to place), emitting the same in the same order
// both times. Afterwards start holds keys + 1 places and items[start[k] .. start[k + 1]) are key
// k's items, itemOf(value) of each, in the order they were emitted. itemOf lets the counting pass
// skip what only the placing needs.
template <typename Place, typename Item, typename Visit, typename ItemOf>
void buildPostings(size_t keys, Visit visit, std::vector<Place>& start, std::vector<Item>& items, ItemOf itemOf) {
  start.assign(keys + 1, 0);
  Place* const places = start.data();
  visit([places](size_t key, const auto&) { ++places[key + 1]; });
  for (size_t k = 1; k <= keys; ++k) places[k] += places[k - 1];
  items.resize(static_cast<size_t>(places[keys]));
  Item* const placed = items.data();
  // Each key's start serves as its cursor, which leaves it at the next key's start: shifted back after.
  visit([&](size_t key, const auto& value) { placed[static_cast<size_t>(places[key]++)] = itemOf(value); });
  std::copy_backward(places, places + keys, places + keys + 1);
  places[0] = 0;
}

// The same with each value the item itself.
template <typename Place, typename Item, typename Visit>
void buildPostings(size_t keys, Visit visit, std::vector<Place>& start, std::vector<Item>& items) {
  buildPostings(keys, visit, start, items, [](const auto& value) -> const auto& { return value; });
}
