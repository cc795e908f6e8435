// The summary and the groups written whole or not at all.
#include "csv/csvfiles.h"

#include "base/textwriter.h"
#include "context/logging.h"
#include "csv/csv.h"
#include "csv/groupscsv.h"

// Each function claims its path first, so the run overwrites none of its own files, then writes
// and closes; a failed open or close gives false and a warning with the claimed path, which may
// differ from the asked one.
bool writeSummaryCsv(const std::string& asked, const TResults& results) {
  const std::string path = claimOutput(asked);
  TTextWriter writer;
  if (!writer.open(path)) {
    logWarning("warning_summary_not_written", path);
    return false;
  }
  writer.write(results.classLayout ? kCsvClassHeader : kCsvHeader);
  // Written as it goes: a study of millions of pairs never holds its whole summary.
  std::string rows;
  for (const size_t index : results.order) {
    // order holds positions in pairs, ranked; reported is indexed by the same position, not by
    // rank.
    if (!results.reported[index]) continue;
    const TPairResult& pair = results.pairs[index];
    const TResultDocument& first = results.documents[static_cast<size_t>(pair.first)];
    const TResultDocument& second = results.documents[static_cast<size_t>(pair.second)];
    rows += results.classLayout
                ? csvClassRow(pair, first.givenPath, second.givenPath, first.displayName, second.displayName)
                : csvRow(pair, first.givenPath, second.givenPath);
    if (rows.size() >= 65536) {
      writer.write(rows);
      rows.clear();
    }
  }
  writer.write(rows);
  // Single writes are not checked here, so success is only known once close has returned true.
  if (writer.close()) return true;
  logWarning("warning_summary_not_written", path);
  return false;
}

bool writeGroupsCsv(const std::string& asked, const TResults& results) {
  const std::string path = claimOutput(asked);
  TTextWriter writer;
  if (writer.open(path)) {
    writer.write(groupsCsv(results));
    if (writer.close()) return true;
  }
  logWarning("warning_groups_not_written", path);
  return false;
}
