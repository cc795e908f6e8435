// The page-per-pair layout: a self-contained side-by-side page per pair and an index of every pair.
#pragma once

#include "pages/pagework.h"
#include "results/results.h"

// Writes "pair-<first>-<second>.html" (documents numbered from 1) for each pair at or above the
// page minimum whose report was written, then "index.html" listing every pair, ranked, telling
// those whose report could not be written (their page names are among the lost outputs, since a
// page of an earlier run may stand there) from those below the minimum. Documents are named by
// givenPath; pages are written on settings.threads threads with the same bytes, warnings and lost
// outputs in pair order as on one. Once the folder is found missing, no further page is tried.
TPagesWritten writePairPages(const TResults& results, const TPageSettings& settings);
