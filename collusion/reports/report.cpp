// Filling a pair report from its record and writing the report file.
#include "reports/report.h"

#include <charconv>

#include "config/config.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/textwriter.h"
#include "context/logging.h"

// Carries a pair's figures from its key-value record into the text of a small report file. A
// report is first filled from the record, then save builds the path and saveAs writes what
// formatReport makes of the fields. Saving reads the fields as they stand, so fill or the setters
// must come first.
std::string formatSimilarity(double similarity) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, similarity, std::chars_format::general, 4);
  std::string text(buffer, result.ptr);
  // Pads on the left to six characters: "0.5" gets three blanks, "5e-05" one. Longer text is kept
  // whole.
  if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
  return text;
}

std::string formatReport(const TReportGrams& report) {
  return "file1: " + report.file1Name() + "\n" +
         "file2: " + report.file2Name() + "\n" +
         "chunksInDoc1: " + intToText(report.chunksInDoc1()) + "\n" +
         "chunksInDoc2: " + intToText(report.chunksInDoc2()) + "\n" +
         "commonChunks: " + intToText(report.commonChunks()) + "\n" +
         "similarity: " + formatSimilarity(report.similarity());
}

void TReportGrams::fill(TKeyValueFile& record) {
  setFile1Name(record.lookup("file1Name"));
  setFile2Name(record.lookup("file2Name"));
  chunks1 = leadingInt(record.lookup("chunksInDoc1"));
  chunks2 = leadingInt(record.lookup("chunksInDoc2"));
  // The record holds the similarity in ten-thousandths: "1111" becomes 0.1111 and "10000" becomes
  // 1.
  setSimilarity(static_cast<double>(leadingInt(record.lookup("similarity"))) / 10000);
  common = leadingInt(record.lookup("commonChunks"));
}

bool TReportGrams::save(const std::string& directory) {
  if (directory.empty()) return false;
  return saveAs(claimOutput(joinPath(directory, fileName())));
}

bool TReportGrams::saveAs(const std::string& path) const {
  TTextWriter writer;
  if (!writer.open(path)) return false;
  writer.write(formatReport(*this));
  // The result of closing decides the outcome, so a report counts as saved only once the writer
  // has closed successfully.
  return writer.close();
}
