// A pair's figures as every readable result gives them: the ranking, the shares, the fractions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compare/compare.h"

// Pair positions in the order the results list them: similarity, then shared chunks, both
// descending; equal pairs keep their pair order.
std::vector<size_t> rankedPairs(std::span<const TPairResult> pairs);

// The share of a document's chunks found in the other, in ten-thousandths, truncated as the
// similarity is; 0 for a document without chunks.
int32_t containment(int32_t common, int32_t chunks);

// Ten-thousandths as a decimal fraction with four digits: 2899 gives "0.2899", 10000 "1.0000".
std::string fractionText(int32_t tenThousandths);
