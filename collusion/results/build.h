// The readable results made from the run's records: the one place that reads the documents'
// names and where their texts lie.
#pragma once

#include <string>
#include <vector>

#include "compare/compare.h"
#include "config/config.h"
#include "documents/files.h"
#include "reports/reports.h"
#include "results/results.h"

// What config's summary, groups and pages show of comparison's kept pairs: every document of
// files named as the summary (givenPath) and the class layout (displayName) name it, the pairs
// ranked, whether each one's report was written (none without a reports folder), the groups at
// config.groupMinSimilarity under config.classLayout, and the pages' minimums. archivedTexts holds,
// by document number, what the pages show of an archived document (its file may be long gone).
// The results hold views into archivedTexts and comparison, which must outlive them.
TResults buildResults(const TConfig& config, const TFiles& files, const std::vector<std::string>& archivedTexts,
                      const TComparison& comparison, const TSavedReports& saved);
