// What both layouts' page writers share: their settings and outcome, the pairs that get a page
// with the documents those show, and the hand-over of results from the workers in task order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pages/passages.h"
#include "pages/shown.h"
#include "results/results.h"

// How the pages are written: where, on how many threads, and how the run cut the texts, so that
// a marked passage is wording the counts found.
struct TPageSettings {
  std::string folder;  // the pages' folder (htmlReport), as the configuration gave it
  int threads = 1;
  int gramsSize = 3;
  TNormalise normalise;  // the run's preprocessing of a text
};

// What came of writing the pages.
struct TPagesWritten {
  bool complete = true;   // every page and file asked was written
  size_t pairsShown = 0;  // pairs that got their page (the class layout: their marks)
  std::string indexPath;  // the first index page; empty when it was not written
};

// The pairs with a page, each a task in pair order, and the documents they show, prepared once
// for all their pages while the budget holds them.
struct TPageWork {
  std::vector<size_t> pagePairs;  // pair positions at or above the page minimum, in pair order
  std::vector<size_t> useOf;      // per task, its position among the tasks that show documents
  TLeftOutChunks leftOut;
  TShownDocuments documents;
  TPassageRules rules;

  TPageWork(const TResults& results, const TPageSettings& settings, const TPassageRules& rules, bool markLeftOut,
            std::vector<size_t> pagePairs, std::vector<size_t> useOf,
            const std::vector<std::pair<int32_t, int32_t>>& uses);
};

// The work of results' pages: rules with the settings' gramsSize; the chunks results left out
// are never shared wording when markLeftOut.
std::unique_ptr<TPageWork> pageWork(const TResults& results, const TPageSettings& settings, TPassageRules rules,
                                    bool markLeftOut);

// The file name at the end of path.
std::string fileNameOf(const std::string& path);

// bytes as "1.5 MB".
std::string sizeText(uint64_t bytes);

// Results of numbered tasks on their way from the workers to the thread that emits them in task
// order: only those between work and emit are held, a few dozen, not one per page of a study of
// millions of pairs.
template <typename T>
class THandOver {
 public:
  void put(size_t task, T result) {
    const std::lock_guard<std::mutex> hold(lock);
    results.emplace(task, std::move(result));
  }
  // The task's result, or an empty one when its work made none.
  T take(size_t task) {
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = results.find(task);
    if (found == results.end()) return T();
    T result = std::move(found->second);
    results.erase(found);
    return result;
  }

 private:
  std::mutex lock;
  std::map<size_t, T> results;
};
