// The class layout's index: the groups first, then the ranked pairs a page of rows at a time, so
// that a class of tens of thousands of pairs still opens at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "summary/groups.h"

// Rows per index page.
inline constexpr size_t kIndexRowsPerPage = 1000;

// The number of index pages for rows ranked pairs: at least one.
size_t indexPageCount(size_t rows);
// The file name of index page number page (0 based): index.html, index-2.html, ...
std::string indexPageName(size_t page);

struct TClassIndex {
  const std::vector<TPairResult>* pairs = nullptr;
  std::function<std::string(int32_t)> name;  // a document's readable name, plain text
  std::vector<size_t> order;                 // the kept pairs, ranked
  std::vector<std::string> pageOf;           // per pair position, its page's file name; empty without one
  std::vector<char> lost;                    // per pair position, its report could not be written
  const std::vector<TGroup>* groups = nullptr;
  int32_t pageMinimum = 0;
  int32_t groupMinimum = 0;
};

// Writes index page page of index as path, each page's links naming the others as pageNames does;
// the groups go on the first. False when it could not be written.
[[nodiscard]] bool writeClassIndexPage(const std::string& path, size_t page, const std::vector<std::string>& pageNames,
                                       const TClassIndex& index);
