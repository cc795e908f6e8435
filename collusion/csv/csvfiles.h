// The CSV files of the readable results: the ranked summary and the groups.
#pragma once

#include <string>

#include "results/results.h"

// Writes the pairs whose report was written, ranked, as the CSV file asked (claimed as the run's
// output): the class layout's columns under results.classLayout. False, with
// "warning_summary_not_written", when it could not be written.
[[nodiscard]] bool writeSummaryCsv(const std::string& asked, const TResults& results);

// Writes groupsCsv(results) as the file asked; false, with "warning_groups_not_written", when it
// could not be written.
[[nodiscard]] bool writeGroupsCsv(const std::string& asked, const TResults& results);
