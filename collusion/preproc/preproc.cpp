// The preprocessing steps. Each one rewrites the working text in place in one forward pass: what it
// writes never outgrows what it has read, so the unread rest of the text stays intact behind the
// write position and a 100 MB text with a match every few bytes costs no more than one copy.
#include "preproc/preproc.h"

#include <cstring>
#include <string_view>

#include "context/logging.h"

namespace {

// Moves the unread bytes [read, end) down to write; the two ranges may overlap.
size_t keep(char* data, size_t write, size_t read, size_t end) {
  if (write != read && end > read) std::memmove(data + write, data + read, end - read);
  return write + (end - read);
}

// Finds a pattern by memchr on its first byte that is not a blank: stop-word patterns start with
// a blank, and blanks are the most frequent byte of a text.
class TFinder {
 public:
  TFinder(std::string_view text, std::string_view pattern)
      : text(text), pattern(pattern), anchor(pattern.find_first_not_of(' ')) {
    if (anchor == std::string_view::npos) anchor = 0;
  }

  // The first occurrence starting at or after from, or npos.
  size_t find(size_t from) const {
    if (pattern.empty() || from > text.size() || text.size() - from < pattern.size()) {
      return std::string_view::npos;
    }
    const char* const data = text.data();
    const size_t lastStart = text.size() - pattern.size();
    for (size_t at = from + anchor; at <= lastStart + anchor;) {
      const void* hit = std::memchr(data + at, pattern[anchor], lastStart + anchor + 1 - at);
      if (hit == nullptr) return std::string_view::npos;
      const size_t start = static_cast<size_t>(static_cast<const char*>(hit) - data) - anchor;
      if (std::memcmp(data + start, pattern.data(), pattern.size()) == 0) return start;
      at = start + anchor + 1;
    }
    return std::string_view::npos;
  }

 private:
  std::string_view text;
  std::string_view pattern;
  size_t anchor;
};

// Every occurrence of pattern becomes one blank, in one pass, the search going on after the
// occurrence. With eraseStandalone, an occurrence with a blank before it (in the text as changed so
// far) and a blank after it goes instead together with the blank after it; the search then goes on
// one byte after the occurrence's start, so the byte that moved into that place is passed over.
void rewriteOccurrences(std::string& text, std::string_view pattern, bool eraseStandalone) {
  if (pattern.empty()) return;
  const TFinder finder(text, pattern);
  size_t found = finder.find(0);
  if (found == std::string_view::npos) return;
  char* data = text.data();
  const size_t size = text.size();
  size_t write = found;
  size_t read = found;
  while (found != std::string_view::npos) {
    write = keep(data, write, read, found);
    const size_t after = found + pattern.size();
    if (eraseStandalone && write > 0 && data[write - 1] == ' ' && after < size && data[after] == ' ') {
      read = after + 1;
      if (read < size) data[write++] = data[read++];
    } else {
      data[write++] = ' ';
      read = after;
    }
    found = finder.find(read);
  }
  text.resize(keep(data, write, read, size));
}

bool startsNextWord(char c) { return c == ' ' || c == '\n' || c == '\t'; }

}  // namespace

void TPreProcDoc::configure(const TConfig& config) {
  removePunctuationFlag = config.removePontuation;
  removeStopWordsFlag = config.removeStopWords;
  removeNumbersFlag = config.removeNumbers;
  lowerCaseFlag = config.lowerCase;
  // A missing lists file leaves the lists empty, and the steps that use them change nothing.
  lists.load(config.languageFileName);
}

int TPreProcDoc::preProcessAll(TFiles& files) {
  logInfo("log_start_preProc");
  for (int i = 0; i < files.size(); ++i) {
    TDocument* document = files.document(i);
    const std::string& text = document->text();
    std::string working;
    working.reserve(text.size() + 2 * blank.size());
    working += blank;
    working += text;
    working += blank;
    const std::string path = document->fullPath();
    if (removePunctuationFlag) {
      stripPunctuation(working);
      logInfo("log_punctuation_removed", path);
    }
    if (removeNumbersFlag) {
      stripNumbers(working);
      logInfo("log_numbers_removed", path);
    }
    if (lowerCaseFlag) {
      lowerText(working);
      logInfo("log_lowercase_executed", path);
    }
    if (removeStopWordsFlag) {
      stripStopWords(working);
      logInfo("log_stopWord_removed", path);
    }
    document->setText(std::move(working));
  }
  return files.size();
}

void TPreProcDoc::stripPunctuation(std::string& text) const {
  for (int i = 0; i < lists.punctuationCount(); ++i) rewriteOccurrences(text, *lists.punctuationEntry(i), true);
}

void TPreProcDoc::stripNumbers(std::string& text) const {
  char* data = text.data();
  size_t write = 0;
  bool wordStart = true;
  // Digits met while wordStart holds are the run that starts a word; the byte after the run is no
  // digit, so it is kept and decides whether the next word starts.
  for (size_t read = 0; read < text.size(); ++read) {
    const char c = data[read];
    if (wordStart && c >= '0' && c <= '9') continue;
    data[write++] = c;
    wordStart = startsNextWord(c);
  }
  text.resize(write);
}

void TPreProcDoc::lowerText(std::string& text) const {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void TPreProcDoc::stripStopWords(std::string& text) const {
  std::string pattern;
  for (int i = 0; i < lists.stopWordCount(); ++i) {
    pattern = blank;
    pattern += *lists.stopWord(i);
    pattern += blank;
    rewriteOccurrences(text, pattern, false);
  }
}

bool TPreProcDoc::collapseBlanks(std::string& text) const {
  if (text.empty()) return false;
  char* data = text.data();
  size_t write = 0;
  bool inRun = false;
  for (size_t read = 0; read < text.size(); ++read) {
    const char c = data[read];
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (!space) {
      data[write++] = c;
    } else if (!inRun) {
      data[write++] = ' ';
    }
    inRun = space;
  }
  text.resize(write);
  return true;
}
