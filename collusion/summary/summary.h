// The results a person reads first: the ranked CSV summary, the groups and the side-by-side
// HTML pages, made from one model of what they show (results/) by the CSV writers (csv/) and the
// pages of the layout asked for (pages/).
#pragma once

#include <string>
#include <vector>

#include "compare/compare.h"
#include "config/config.h"
#include "documents/files.h"
#include "preproc/preproc.h"
#include "reports/reports.h"

// Writes config.summaryFile and config.htmlReport when set. The summary lists the pairs that got a
// report file; the index lists every kept pair, telling those whose report could not be written
// from those below the pages' minimum, and their pages are named among the lost outputs. Each page
// shows its documents as the run read them (the one reading rule, regular files only), with the
// passages found on the words the run's preprocessing and cutting make of them; each document is
// read once for all its pages while memory allows, and pages are written on config.threads threads
// with the same bytes, warnings and lost outputs in pair order as on one. Under config.classLayout
// the results name students (displayName), give each side's share of the shared chunks, open the
// index with the groups (also written as config.groupsFile), page the index by a thousand rows and
// leave short passages and comparison.leftOutChunks unmarked. On a terminal, a line says what was
// written and where the index is. True when nothing was asked or everything asked was written.
// archivedTexts: by document number, what the pages show of an archived document.
[[nodiscard]] bool writeReadableResults(const TConfig& config, const TFiles& files,
                                        const std::vector<std::string>& archivedTexts, const TPreProc& preProc,
                                        const TComparison& comparison, const TSavedReports& saved);
