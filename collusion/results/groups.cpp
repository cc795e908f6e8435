// Groups of students: connected components of the similar pairs.
#include "results/groups.h"

#include <algorithm>
#include <numeric>

namespace {

// Union-find over document indexes, by size with path halving: near-linear in the pairs.
class TUnionFind {
 public:
  explicit TUnionFind(size_t count) : parent_(count), size_(count, 1) {
    std::iota(parent_.begin(), parent_.end(), int32_t{0});
  }
  int32_t find(int32_t at) {
    while (parent_[at] != at) {
      // Points the node at its grandparent, shortening the path for later lookups. A root is its
      // own parent, so this never steps past it.
      parent_[at] = parent_[parent_[at]];
      at = parent_[at];
    }
    return at;
  }
  void join(int32_t a, int32_t b) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    // The smaller tree goes under the larger root, which keeps paths short. Sizes are kept up to
    // date at roots only.
    if (size_[a] < size_[b]) std::swap(a, b);
    parent_[b] = a;
    size_[a] += size_[b];
  }

 private:
  std::vector<int32_t> parent_;
  std::vector<int32_t> size_;
};

// A pair that shares nothing joins nobody, whatever the minimum.
bool joins(const TPairResult& pair, int32_t minimum) { return pair.similarity >= minimum && pair.common > 0; }

}  // namespace

std::vector<TGroup> findGroups(std::span<const TPairResult> pairs, int32_t minimum) {
  // One past the highest document number in a joining pair, so it can size the arrays below; 0
  // means that no pair joins.
  int32_t documents = 0;
  for (const TPairResult& pair : pairs) {
    if (joins(pair, minimum)) documents = std::max(documents, std::max(pair.first, pair.second) + 1);
  }
  if (documents == 0) return {};
  TUnionFind sets(static_cast<size_t>(documents));
  // Marks documents that have a joining pair; without it, each unjoined number below the bound
  // would become a group of one.
  std::vector<char> joined(static_cast<size_t>(documents), 0);
  for (const TPairResult& pair : pairs) {
    if (!joins(pair, minimum)) continue;
    sets.join(pair.first, pair.second);
    joined[pair.first] = joined[pair.second] = 1;
  }
  std::vector<int32_t> groupOf(static_cast<size_t>(documents), -1);
  std::vector<TGroup> groups;
  // Ascending documents give ascending members.
  for (int32_t document = 0; document < documents; ++document) {
    if (!joined[document]) continue;
    // A reference to the root's slot, so the number assigned below is found by the later members.
    // With pairs 0-2 and 2-5, document 0 opens the group and 2 and 5 reach it through the same
    // root.
    int32_t& group = groupOf[sets.find(document)];
    if (group < 0) {
      group = static_cast<int32_t>(groups.size());
      groups.emplace_back();
    }
    groups[group].members.push_back(document);
  }
  for (size_t position = 0; position < pairs.size(); ++position) {
    if (!joins(pairs[position], minimum)) continue;
    // Both documents of a joining pair have the same root, so looking up the first is enough.
    TGroup& group = groups[groupOf[sets.find(pairs[position].first)]];
    // The first pair sets strongest before it is read as a position; the strict comparison then
    // keeps the earliest of equally similar pairs.
    if (group.pairs.empty() || pairs[position].similarity > pairs[group.strongest].similarity) {
      group.strongest = position;
    }
    group.pairs.push_back(position);
  }
  std::stable_sort(groups.begin(), groups.end(), [&](const TGroup& a, const TGroup& b) {
    if (pairs[a.strongest].similarity != pairs[b.strongest].similarity) {
      return pairs[a.strongest].similarity > pairs[b.strongest].similarity;
    }
    // The front member is the group's lowest document number, and no document is in two groups, so
    // this settles every tie.
    return a.members.front() < b.members.front();
  });
  return groups;
}
