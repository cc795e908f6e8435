// Reading the lists file: sections of lines between a start and a stop marker.
#include "preproc/languagelists.h"

#include <string_view>

#include "base/reading.h"

namespace {

// Hands out the lines of a text in which every line ends in "\n", without their line breaks.
class TLineReader {
 public:
  explicit TLineReader(std::string_view text) : text(text) {}

  bool next(std::string_view& line) {
    if (position >= text.size()) return false;
    size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(position, end - position);
    position = end + 1;
    return true;
  }

 private:
  std::string_view text;
  size_t position = 0;
};

bool contains(std::string_view line, const std::string& marker) {
  return line.find(marker) != std::string_view::npos;
}

// Empty lines are skipped; the stop marker anywhere in a line ends the section, as does the end of
// the file.
void readSection(TLineReader& lines, std::vector<std::string>& list, const std::string& stopMarker) {
  list.clear();
  std::string_view line;
  while (lines.next(line)) {
    if (line.empty()) continue;
    if (contains(line, stopMarker)) return;
    list.emplace_back(line);
  }
}

}  // namespace

bool TLanguageLists::load(const std::string& path) {
  std::string text;
  if (!readTextFileIfPresent(path, text)) return false;
  toSettingsText(text);
  TLineReader lines(text);
  std::string_view line;
  while (lines.next(line)) {
    // The first of the three start markers in this order wins; the rest of the line is ignored.
    if (contains(line, startStopWords)) {
      readSection(lines, stopWords, stopStopWords);
    } else if (contains(line, startPunctuation)) {
      readSection(lines, punctuation, stopPunctuation);
    } else if (contains(line, startNumbers)) {
      readSection(lines, numbers, stopNumbers);
    }
  }
  return true;
}

namespace {
const std::string* entryAt(const std::vector<std::string>& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}
}  // namespace

const std::string* TLanguageLists::stopWord(int index) const { return entryAt(stopWords, index); }

const std::string* TLanguageLists::punctuationEntry(int index) const {
  return entryAt(punctuation, index);
}

const std::string* TLanguageLists::number(int index) const { return entryAt(numbers, index); }

void TLanguageLists::rewriteEntries(const std::function<std::string(const std::string&)>& stopWord,
                                    const std::function<std::string(const std::string&)>& punctuationEntry) {
  const auto rewrite = [](std::vector<std::string>& list, const std::function<std::string(const std::string&)>& f) {
    std::vector<std::string> rewritten;
    for (const std::string& entry : list) {
      std::string value = f(entry);
      if (value.find_first_not_of(' ') != std::string::npos) rewritten.push_back(std::move(value));
    }
    list.swap(rewritten);
  };
  rewrite(stopWords, stopWord);
  rewrite(punctuation, punctuationEntry);
}
