// The readable results from the run's documents, pairs and reports.
#include "results/build.h"

#include <algorithm>
#include <string_view>

#include "results/figures.h"

namespace {

// Fills one of two text sources: an archived document gets a view of archivedText and keeps
// filePath unset, any other gets its full path and no archived text. The view is not a copy, so
// the text behind it must outlive the result.
TResultDocument resultDocument(const TDocument& document, std::string_view archivedText) {
  TResultDocument shown;
  shown.givenPath = document.names().given();
  shown.displayName = document.names().shown();
  shown.archived = document.names().archived();
  // Its file may be long gone: the archive's text, or the chunks it shares.
  if (shown.archived) {
    shown.archivedText = archivedText;
  } else {
    shown.filePath = document.fullPath();
  }
  return shown;
}

}  // namespace

TResults buildResults(const TConfig& config, const TFiles& files, const std::vector<std::string>& archivedTexts,
                      const TComparison& comparison, const TSavedReports& saved) {
  TResults results;
  results.classLayout = config.classLayout;
  results.documents.reserve(static_cast<size_t>(std::max(0, files.size())));
  for (int document = 0; document < files.size(); ++document) {
    const size_t place = static_cast<size_t>(document);
    // A document numbered past the end of archivedTexts gets an empty view, so the list may be
    // shorter than files.
    results.documents.push_back(resultDocument(
        *files.document(document), place < archivedTexts.size() ? std::string_view(archivedTexts[place]) : std::string_view()));
  }
  results.reading = files.reading();
  // The results refer to comparison's own pairs; positions in order and in the groups index this
  // same sequence.
  results.pairs = comparison.pairs;
  // Without a reports folder no report was written.
  const size_t pairs = comparison.pairs.size();
  // A default TSavedReports has an empty reportWritten; its size then differs from a nonzero pair
  // count, and every pair gets a 0 flag.
  results.reported = saved.reportWritten.size() == pairs ? saved.reportWritten : std::vector<char>(pairs, 0);
  results.order = rankedPairs(comparison.pairs);
  if (config.classLayout) results.groups = findGroups(comparison.pairs, config.groupMinSimilarity);
  results.leftOutChunks = comparison.leftOutChunks;
  results.notes.pageMinimum = config.htmlMinSimilarity;
  results.notes.groupMinimum = config.groupMinSimilarity;
  // A configured 0 or negative minimum becomes 1.
  results.notes.minPassageWords = std::max(1, config.htmlMinPassageWords);
  return results;
}
