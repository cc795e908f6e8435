// The preprocessing steps. Each one rewrites the working text in place in one forward pass: what it
// writes never outgrows what it has read, so the unread rest of the text stays intact behind the
// write position and a 100 MB text with a match every few bytes costs no more than one copy.
#include "preproc/preproc.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "base/parallel.h"
#include "context/logging.h"
#include "context/progress.h"

namespace {

// Moves the unread bytes [read, end) down to write; the two ranges may overlap. The byte origins,
// when kept, move along.
size_t keep(char* data, uint32_t* origins, size_t write, size_t read, size_t end) {
  if (write != read && end > read) {
    std::memmove(data + write, data + read, end - read);
    if (origins != nullptr) std::memmove(origins + write, origins + read, (end - read) * sizeof(uint32_t));
  }
  return write + (end - read);
}

uint32_t* originData(std::vector<uint32_t>* origins) { return origins == nullptr ? nullptr : origins->data(); }

void shrink(std::string& text, std::vector<uint32_t>* origins, size_t size) {
  text.resize(size);
  if (origins != nullptr) origins->resize(size);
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
// A replacing blank takes the origin of the occurrence's first byte.
void rewriteOccurrences(std::string& text, std::vector<uint32_t>* originList, std::string_view pattern,
                        bool eraseStandalone) {
  if (pattern.empty()) return;
  const TFinder finder(text, pattern);
  size_t found = finder.find(0);
  if (found == std::string_view::npos) return;
  char* data = text.data();
  uint32_t* origins = originData(originList);
  const size_t size = text.size();
  size_t write = found;
  size_t read = found;
  while (found != std::string_view::npos) {
    write = keep(data, origins, write, read, found);
    const size_t after = found + pattern.size();
    if (eraseStandalone && write > 0 && data[write - 1] == ' ' && after < size && data[after] == ' ') {
      read = after + 1;
      if (read < size) {
        if (origins != nullptr) origins[write] = origins[read];
        data[write++] = data[read++];
      }
    } else {
      if (origins != nullptr) origins[write] = origins[found];
      data[write++] = ' ';
      read = after;
    }
    found = finder.find(read);
  }
  shrink(text, originList, keep(data, origins, write, read, size));
}

constexpr int32_t kNeverRemoved = INT32_MAX;

// Stop-word removal for lists whose words hold no blank, in one pass over the text. Such a pattern
// " w " matches exactly a blank-delimited segment equal to w, and replacing it by one blank drops
// the segment, so the list's passes only ever remove whole segments. Pass k removes a segment
// equal to its word unless the segment before it (in the text as passes 1 .. k-1 left it) went in
// pass k too, whose trailing blank the search has consumed. The pass that removes a segment thus
// depends only on earlier segments: the nearest earlier one still there at pass k is the nearest
// with a removal pass >= k, found in a stack of passes that strictly decrease towards its top.
void stripSegments(std::string& text, std::vector<uint32_t>* originList, const TStopWordIndex& index) {
  char* data = text.data();
  uint32_t* origins = originData(originList);
  const size_t size = text.size();
  std::vector<int32_t> passes{kNeverRemoved};  // the first segment never goes
  size_t write = 0;
  size_t start = 0;
  uint32_t blankOrigin = 0;  // origin of the blank after the last segment kept
  for (bool first = true;; first = false) {
    const void* blank = std::memchr(data + start, ' ', size - start);
    const size_t end = blank == nullptr ? size : static_cast<size_t>(static_cast<const char*>(blank) - data);
    int32_t removedIn = kNeverRemoved;
    const std::string_view segment(data + start, end - start);
    if (!first && end < size && end > start && index.mayHold(segment)) {
      const auto found = index.passes.find(segment);
      if (found != index.passes.end()) {
        for (const int32_t pass : found->second) {
          const auto nearest = std::partition_point(passes.begin(), passes.end(), [pass](int32_t p) { return p >= pass; });
          if (*(nearest - 1) != pass) {
            removedIn = pass;
            break;
          }
        }
      }
    }
    if (!first) {
      while (!passes.empty() && passes.back() <= removedIn) passes.pop_back();
      passes.push_back(removedIn);
    }
    if (removedIn == kNeverRemoved) {
      if (!first) {
        if (origins != nullptr) origins[write] = blankOrigin;
        data[write++] = ' ';
      }
      if (end < size && origins != nullptr) blankOrigin = origins[end];
      write = keep(data, origins, write, start, end);
    }
    if (end == size) break;
    start = end + 1;
  }
  shrink(text, originList, write);
}

// Number removal has its own notion of a word's start, narrower than the word separators of
// extraction: a digit after a CR or form feed stays, as the files written so far expect.
bool startsNextWord(char c) { return c == ' ' || c == '\n' || c == '\t'; }

}  // namespace

void TPreProcDoc::configure(const TConfig& config) {
  removePunctuationFlag = config.removePontuation;
  removeStopWordsFlag = config.removeStopWords;
  removeNumbersFlag = config.removeNumbers;
  lowerCaseFlag = config.lowerCase;
  threadCount = config.threads;
  // A missing lists file leaves the lists empty, and the steps that use them change nothing.
  getLists().load(config.languageFileName);
}

TLanguageLists& TPreProcDoc::getLists() {
  const std::lock_guard<std::mutex> guard(indexLock);
  stopWordIndex.reset();  // the caller may change the lists
  return lists;
}

std::shared_ptr<const TStopWordIndex> TPreProcDoc::stopWords() const {
  const std::lock_guard<std::mutex> guard(indexLock);
  if (stopWordIndex) return stopWordIndex;
  auto index = std::make_shared<TStopWordIndex>();
  for (int i = 0; i < lists.stopWordCount(); ++i) {
    const std::string& word = *lists.stopWord(i);
    if (word.empty() || word.find(' ') != std::string::npos) index->usable = false;
    index->passes[word].push_back(i);
    if (!word.empty()) {
      const size_t sketch = TStopWordIndex::sketchOf(word);
      index->sketches[sketch >> 6] |= uint64_t{1} << (sketch & 63);
    }
  }
  stopWordIndex = index;
  return stopWordIndex;
}

void TPreProcDoc::runSteps(std::string& working, std::vector<uint32_t>* origins) const {
  if (removePunctuationFlag) stripPunctuation(working, origins);
  if (removeNumbersFlag) stripNumbers(working, origins);
  if (lowerCaseFlag) lowerText(working);
  if (removeStopWordsFlag) stripStopWords(working, origins);
}

std::string TPreProcDoc::normalise(std::string_view original, std::vector<uint32_t>* origins) const {
  std::string working;
  working.reserve(original.size() + 2 * blank.size());
  working += blank;
  working += original;
  working += blank;
  if (origins != nullptr) {
    origins->resize(working.size());
    (*origins)[0] = 0;
    for (size_t i = 0; i < original.size(); ++i) (*origins)[i + 1] = static_cast<uint32_t>(i);
    origins->back() = static_cast<uint32_t>(original.size());
  }
  runSteps(working, origins);
  return working;
}

int TPreProcDoc::preProcessAll(TFiles& files) {
  logInfo("log_start_preProc");
  // Built here, once, rather than by the first of the threads.
  if (removeStopWordsFlag) stopWords();
  TParallelTasks parallel(threadCount);
  progressStart("documents preprocessed", files.size());
  // Each text is rewritten where it lies, as normalise would make it, so that a large document is
  // never held both as read and as preprocessed.
  parallel.run(
      static_cast<size_t>(files.size()),
      [&](size_t task, int) {
        std::string& text = files.document(static_cast<int>(task))->mutableText();
        text.insert(0, blank);
        text += blank;
        runSteps(text, nullptr);
      },
      [&](size_t task) {
        TDocument* document = files.document(static_cast<int>(task));
        const std::string path = document->fullPath();
        if (removePunctuationFlag) logInfo("log_punctuation_removed", path);
        if (removeNumbersFlag) logInfo("log_numbers_removed", path);
        if (lowerCaseFlag) logInfo("log_lowercase_executed", path);
        if (removeStopWordsFlag) logInfo("log_stopWord_removed", path);
        progressAdvance();
      });
  progressEnd();
  return files.size();
}

void TPreProcDoc::stripPunctuation(std::string& text, std::vector<uint32_t>* origins) const {
  for (int i = 0; i < lists.punctuationCount(); ++i) {
    rewriteOccurrences(text, origins, *lists.punctuationEntry(i), true);
  }
}

void TPreProcDoc::stripNumbers(std::string& text, std::vector<uint32_t>* originList) const {
  char* data = text.data();
  uint32_t* origins = originData(originList);
  size_t write = 0;
  bool wordStart = true;
  // Digits met while wordStart holds are the run that starts a word; the byte after the run is no
  // digit, so it is kept and decides whether the next word starts.
  for (size_t read = 0; read < text.size(); ++read) {
    const char c = data[read];
    if (wordStart && c >= '0' && c <= '9') continue;
    if (origins != nullptr) origins[write] = origins[read];
    data[write++] = c;
    wordStart = startsNextWord(c);
  }
  shrink(text, originList, write);
}

void TPreProcDoc::lowerText(std::string& text) const {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void TPreProcDoc::stripStopWords(std::string& text, std::vector<uint32_t>* origins) const {
  const std::shared_ptr<const TStopWordIndex> index = stopWords();
  if (index->passes.empty()) return;
  if (index->usable) {
    stripSegments(text, origins, *index);
    return;
  }
  // A stop word with a blank can match across segments: the list's passes one by one.
  std::string pattern;
  for (int i = 0; i < lists.stopWordCount(); ++i) {
    pattern = blank;
    pattern += *lists.stopWord(i);
    pattern += blank;
    rewriteOccurrences(text, origins, pattern, false);
  }
}
