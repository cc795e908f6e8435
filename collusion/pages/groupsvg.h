// The groups of students drawn as one inline SVG picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "results/groups.h"

// One inline SVG picture of the groups' graphs (no script, no outside resource): a node per
// member labelled with label(document) (already plain text: you escape it), an edge per joining pair whose
// width or darkness follows its similarity, each edge (and its similarity, as a <title>) a link
// to pageOf(pair position) when that is not empty. Groups laid out side by side or in rows,
// members on a circle; readable with 2 to ~30 members per group; at most ~200 groups drawn,
// the rest left out with a note. Empty string without groups.
std::string groupsSvg(const std::vector<TGroup>& groups, std::span<const TPairResult> pairs,
                      const std::function<std::string(int32_t)>& label,
                      const std::function<std::string(size_t)>& pageOf);
