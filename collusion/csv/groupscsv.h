// The groups of students as CSV.
#pragma once

#include <string>

#include "results/results.h"

// results.groups as CSV, "\n" line ends (the writer turns them into CR LF): a header line, then one
// row per member: group number (from 1), the member's document as the configuration gave it
// (givenPath), its readable name (displayName), its most similar partner in the group (given path)
// and that similarity as "0.1234". Fields through csvField.
std::string groupsCsv(const TResults& results);
