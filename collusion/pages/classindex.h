// The class layout's index: the groups first, then the ranked pairs a page of rows at a time, so
// that a class of tens of thousands of pairs still opens at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "results/results.h"

// Rows per index page.
inline constexpr size_t kIndexRowsPerPage = 1000;

// The number of index pages for rows ranked pairs: at least one.
size_t indexPageCount(size_t rows);
// The file name of index page number page (0 based): index.html, index-2.html, ...
std::string indexPageName(size_t page);

// Writes index page page of the class layout's index of results as path, each page's links naming
// the others as pageNames does and each pair's linking to pageOf[its position] (no link when
// empty); the groups go on the first. False when it could not be written.
[[nodiscard]] bool writeClassIndexPage(const std::string& path, size_t page, const std::vector<std::string>& pageNames,
                                       const TResults& results, const std::vector<std::string>& pageOf);
