// The class layout's files, made in memory: the one page that shows any pair, a document's text
// file and a pair's entry in its first document's marks file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/fileio.h"
#include "compare/compare.h"
#include "pages/passages.h"
#include "pages/shown.h"

// What the class layout's page says the same for every pair.
struct TClassViewer {
  size_t leftOutChunks = 0;
  int minPassageWords = 1;
  std::vector<std::pair<std::string, std::string>> renamed;  // a file's usual name, the name it got
};

// "pair.html": it shows the pair its address names ("pair.html#3-17") from "text-3.js",
// "text-17.js" and "marks-3.js" beside it, or under the names viewer.renamed gives them.
std::string classViewerPage(const TClassViewer& viewer);

// "text-N.js" of document (0 based): its name, the notes the page gives it and its text as the
// page shows it; a note instead of the text when it could not be read again.
std::string classTextScript(int32_t document, const std::string& name, const TShownDocument& shown);

// A pair's line of its first document's "marks-N.js": its figures, back (the index page that
// lists it) and each side's marks, four numbers a passage: begin and end in the UTF-16 code units
// the page counts in the text, colour and counterpart.
std::string classPairMarks(const TPairResult& pair, const std::string& back, const TShownDocument& first,
                           const TShownDocument& second, const TPassagePair& passages);

// Writes content as path, named in folder; false when it could not be written.
[[nodiscard]] bool writeScriptFile(const TOutputFolder& folder, const std::string& path, const std::string& content);
