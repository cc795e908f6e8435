// The results a person reads first: the ranked CSV summary and the side-by-side HTML pages.
#pragma once

#include <vector>

#include "compare/compare.h"
#include "config/config.h"
#include "documents/files.h"
#include "preproc/preproc.h"

// Writes config.summaryFile and config.htmlReport when set, for the pairs that got a report file,
// in pair order. True when nothing was asked or everything asked was written.
bool writeReadableResults(const TConfig& config, const TFiles& files, const TPreProcDoc& preProc,
                          const std::vector<TPairResult>& pairs);
