// Students joined by similar pairs: the groups, as CSV and as a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compare/compare.h"

// Students joined by similar pairs.
struct TGroup {
  std::vector<int32_t> members;  // document indexes, ascending
  std::vector<size_t> pairs;     // positions in pairs of the pairs at or above the minimum that join them, in pair order
  size_t strongest = 0;          // position of the most similar of those (the first in pair order among equals)
};

// The connected components of the pairs at or above minimum (union-find; two or more members
// each), most similar strongest pair first, then by first member. Identical documents are one group.
std::vector<TGroup> findGroups(const std::vector<TPairResult>& pairs, int32_t minimum);

// The groups as CSV, "\n" line ends (the writer turns them into CR LF): a header line, then one
// row per member: group number (from 1), the member's document as the configuration gave it
// (givenPath), its readable name (displayName), its most similar partner in the group (given path) and that similarity
// as "0.1234". Fields through csvField (summary/csv.h).
std::string groupsCsv(const std::vector<TGroup>& groups, const std::vector<TPairResult>& pairs,
                      const std::function<std::string(int32_t)>& givenPath,
                      const std::function<std::string(int32_t)>& displayName);

// One inline SVG picture of the groups' graphs (no script, no outside resource): a node per
// member labelled with label(document) (already plain text: you escape it), an edge per joining pair whose
// width or darkness follows its similarity, each edge (and its similarity, as a <title>) a link
// to pageOf(pair position) when that is not empty. Groups laid out side by side or in rows,
// members on a circle; readable with 2 to ~30 members per group; at most ~200 groups drawn,
// the rest left out with a note. Empty string without groups.
std::string groupsSvg(const std::vector<TGroup>& groups, const std::vector<TPairResult>& pairs,
                      const std::function<std::string(int32_t)>& label,
                      const std::function<std::string(size_t)>& pageOf);
