// The lines of the CSV files: RFC 4180 fields, and the summary's header and rows.
#pragma once

#include <string>
#include <string_view>

#include "compare/compare.h"

// A field quoted when it holds a comma, a quote, CR or LF (quotes doubled); as it is otherwise.
// A field that starts with '=', '+', '-', '@', a tab or a CR first gets a leading "'", so that a
// spreadsheet shows it as text rather than evaluating it as a formula.
std::string csvField(std::string_view text);

// One CSV line ("\n" ended) for a pair, given both documents' paths.
std::string csvRow(const TPairResult& pair, std::string_view firstPath, std::string_view secondPath);

inline constexpr const char* kCsvHeader = "document1,document2,chunks1,chunks2,common,similarity\n";

// The class layout's line: the same fields, then both documents' readable names and the share of
// each document's chunks found in the other (containment).
std::string csvClassRow(const TPairResult& pair, std::string_view firstPath, std::string_view secondPath,
                        std::string_view firstName, std::string_view secondName);

inline constexpr const char* kCsvClassHeader =
    "document1,document2,chunks1,chunks2,common,similarity,name1,name2,containment1,containment2\n";
