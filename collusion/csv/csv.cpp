// RFC 4180 fields and the summary's rows.
#include "csv/csv.h"

#include "results/figures.h"

namespace {

// A first byte that makes a spreadsheet read a field as a formula.
bool startsFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

std::string csvField(std::string_view text) {
  // Document paths come from the configuration: "=HYPERLINK(...)" must stay a name.
  std::string guarded;
  guarded.reserve(text.size() + 1);
  if (startsFormula(text)) guarded += '\'';
  guarded += text;
  if (guarded.find_first_of(",\"\r\n") == std::string::npos) return guarded;
  std::string quoted = "\"";
  for (char c : guarded) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csvRow(const TPairResult& pair, std::string_view firstPath, std::string_view secondPath) {
  return csvField(firstPath) + "," + csvField(secondPath) + "," + std::to_string(pair.chunks1) + "," +
         std::to_string(pair.chunks2) + "," + std::to_string(pair.common) + "," + fractionText(pair.similarity) +
         "\n";
}

std::string csvClassRow(const TPairResult& pair, std::string_view firstPath, std::string_view secondPath,
                        std::string_view firstName, std::string_view secondName) {
  std::string row = csvRow(pair, firstPath, secondPath);
  row.pop_back();
  return row + "," + csvField(firstName) + "," + csvField(secondName) + "," +
         fractionText(containment(pair.common, pair.chunks1)) + "," +
         fractionText(containment(pair.common, pair.chunks2)) + "\n";
}
