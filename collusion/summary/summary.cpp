// Readable results: what the run found, made into one model and written as the CSV files and the
// pages of the layout the configuration asks for.
#include "summary/summary.h"

#include <algorithm>
#include <cstdio>

#include "base/terminal.h"
#include "csv/csvfiles.h"
#include "pages/classpages.h"
#include "pages/pairpages.h"
#include "results/build.h"

namespace {

TPageSettings pageSettings(const TConfig& config, const TPreProc& preProc) {
  TPageSettings settings;
  settings.folder = config.htmlReport;
  settings.threads = config.threads;
  settings.gramsSize = config.gramsSize;
  settings.normalise = [&preProc](std::string_view original, std::vector<uint32_t>* origins) {
    return preProc.normalise(original, origins);
  };
  return settings;
}

// On a terminal, one line says what came of the readable results and where to look.
void tellResults(const TConfig& config, const TResults& results, const TPagesWritten& pages) {
  if (!isTerminal(stdout)) return;
  std::string line = "Readable results: ";
  if (config.htmlReport.empty()) {
    const size_t summaryPairs = static_cast<size_t>(std::count(results.reported.begin(), results.reported.end(), 1));
    line += std::to_string(summaryPairs) + " pairs in the summary";
  } else {
    // The class layout shows its pairs on one page.
    line += std::to_string(pages.pairsShown) + (results.classLayout ? " pairs shown side by side" : " pair pages written");
  }
  if (results.classLayout) {
    const size_t groups = results.groups.size();
    line += ", " + std::to_string(groups) + (groups == 1 ? " group" : " groups") + " found";
  }
  if (!pages.indexPath.empty()) line += "; open " + escapeControls(pages.indexPath);
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

bool writeReadableResults(const TConfig& config, const TFiles& files, const std::vector<std::string>& archivedTexts,
                          const TPreProc& preProc, const TComparison& comparison, const TSavedReports& saved) {
  const bool groupsAsked = config.classLayout && !config.groupsFile.empty();
  if (config.summaryFile.empty() && config.htmlReport.empty() && !groupsAsked) return true;
  const TResults results = buildResults(config, files, archivedTexts, comparison, saved);
  bool written = true;
  if (!config.summaryFile.empty()) written = writeSummaryCsv(config.summaryFile, results) && written;
  if (groupsAsked) written = writeGroupsCsv(config.groupsFile, results) && written;
  TPagesWritten pages;
  if (!config.htmlReport.empty()) {
    const TPageSettings settings = pageSettings(config, preProc);
    pages = results.classLayout ? writeClassPages(results, settings) : writePairPages(results, settings);
    written = pages.complete && written;
  }
  tellResults(config, results, pages);
  return written;
}
