// The ranked summary of the compared pairs as RFC 4180 CSV.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compare/compare.h"

// A field quoted when it holds a comma, a quote, CR or LF (quotes doubled); as it is otherwise.
// A field that starts with '=', '+', '-', '@', a tab or a CR first gets a leading "'", so that a
// spreadsheet shows it as text rather than evaluating it as a formula.
std::string csvField(std::string_view text);

// Pair positions in the order the summaries list them: similarity, then shared chunks, both
// descending; equal pairs keep their pair order.
std::vector<size_t> rankedPairs(const std::vector<TPairResult>& pairs);

// One CSV line ("\n" ended) for a pair, given both documents' paths.
std::string csvRow(const TPairResult& pair, std::string_view firstPath, std::string_view secondPath);

inline constexpr const char* kCsvHeader = "document1,document2,chunks1,chunks2,common,similarity\n";
