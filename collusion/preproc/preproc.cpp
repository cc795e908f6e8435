// The preprocessing steps. They rewrite the working text in place in one forward pass: what they
// write never outgrows what they have read, so the unread rest of the text stays intact behind the
// write position and a 100 MB text with a match every few bytes costs no more than one copy.
#include "preproc/preproc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string_view>

#include "base/parallel.h"
#include "context/logging.h"
#include "context/progress.h"
#include "preproc/occurrences.h"

namespace {

constexpr int32_t kNeverRemoved = INT32_MAX;

// Number removal has its own notion of a word's start, narrower than the word separators of
// extraction: a digit after a CR or form feed stays, as the files written so far expect.
bool startsNextWord(char c) { return c == ' ' || c == '\n' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The steps after punctuation removal that a pass runs; a stop-word index only when its words hold
// no blank.
struct TLaterSteps {
  bool numbers = false;
  bool lower = false;
  const TStopWordIndex* stopWords = nullptr;
};

// Stop-word removal for lists whose words hold no blank, told the text's blank-delimited segments
// in order. Such a pattern " w " matches exactly a segment equal to w, and replacing it by one blank
// drops the segment, so the list's passes only ever remove whole segments. Pass k removes a segment
// equal to its word unless the segment before it (in the text as passes 1 .. k-1 left it) went in
// pass k too, whose trailing blank the search has consumed. The pass that removes a segment thus
// depends only on earlier segments: the nearest earlier one still there at pass k is the nearest
// with a removal pass >= k, found in a stack of passes that strictly decrease towards its top.
class TSegmentRemoval {
 public:
  explicit TSegmentRemoval(const TStopWordIndex& index) : index(index) {}

  // Whether the passes remove segment, which a blank ends; the text's first segment and its last,
  // with no blank after it, are never asked about. Most segments are surely no stop word.
  bool removes(std::string_view segment) {
    if (segment.empty() || !index.mayHold(segment)) {
      kept();
      return false;
    }
    return removesListed(segment);
  }

 private:
  // Every pass is below a segment kept: the stack becomes that segment alone.
  void kept() {
    if (passes.size() > 1) passes.erase(passes.begin() + 1, passes.end());
  }

  bool removesListed(std::string_view segment) {
    const auto found = index.passes.find(segment);
    if (found != index.passes.end()) {
      for (const int32_t pass : found->second) {
        const auto nearest = std::partition_point(passes.begin(), passes.end(), [pass](int32_t p) { return p >= pass; });
        if (*(nearest - 1) == pass) continue;
        while (passes.back() <= pass) passes.pop_back();
        passes.push_back(pass);
        return true;
      }
    }
    kept();
    return false;
  }

  const TStopWordIndex& index;
  std::vector<int32_t> passes{kNeverRemoved};  // the first segment never goes
};

// What the later steps do with a byte, looked up once per byte.
enum : uint8_t { kWordByte = 1, kDroppedAtWordStart = 2, kStartsWord = 4 };

// Punctuation removal (by the runs of classes) and the later steps in one forward pass over the
// size bytes at data, in place; the bytes kept. Word bytes go straight through the later steps; a
// run of entry bytes and blanks goes through them as its result, a run of blanks alone as it is.
// Each step keeps its own state, so the bytes come out as the steps one after the other over the
// whole text would leave them. A segment is decided at the blank that ends it; a removed one goes
// with that blank, so that the blank before it stands before the next segment kept, as the passes
// leave it.
template <bool kOrigins>
size_t runInOnePass(char* const data, uint32_t* const origins, const size_t size, const TPunctuationRuns& classes,
                    TRunResults* results, const TLaterSteps& steps) {
  std::array<uint8_t, 256> kind{};
  std::array<char, 256> mapped{};
  for (size_t b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (classes.classOf(c) == TPunctuationRuns::wordByte) kind[b] |= kWordByte;
    if (steps.numbers && isDigit(c)) kind[b] |= kDroppedAtWordStart;
    if (startsNextWord(c)) kind[b] |= kStartsWord;
    mapped[b] = steps.lower ? lowered(c) : c;
  }
  std::optional<TSegmentRemoval> removal;
  if (steps.stopWords != nullptr) removal.emplace(*steps.stopWords);
  size_t write = 0;
  bool wordStart = true;  // number removal's
  size_t segmentStart = 0;  // stop-word removal's
  bool firstSegment = true;
  // A blank through the later steps: it ends a segment.
  const auto putBlank = [&](uint32_t origin) {
    wordStart = true;
    if (removal) {
      if (!firstSegment && removal->removes(std::string_view(data + segmentStart, write - segmentStart))) {
        write = segmentStart;
        return;
      }
      firstSegment = false;
      segmentStart = write + 1;
    }
    if constexpr (kOrigins) origins[write] = origin;
    data[write++] = ' ';
  };
  std::vector<uint32_t> runOrigins;
  for (size_t read = 0; read < size;) {
    // Word bytes hold no blank, so they neither end a segment nor reach the punctuation runs.
    for (; read < size; ++read) {
      const char c = data[read];
      const uint8_t is = kind[static_cast<unsigned char>(c)];
      if ((is & kWordByte) == 0) break;
      // Digits met while wordStart holds are the run that starts a word; the byte after the run is
      // no digit, so it is kept and decides whether the next word starts.
      if ((is & kDroppedAtWordStart) != 0 && wordStart) continue;
      wordStart = (is & kStartsWord) != 0;
      if constexpr (kOrigins) origins[write] = origins[read];
      data[write++] = mapped[static_cast<unsigned char>(c)];
    }
    if (read == size) break;
    size_t end = read;
    bool changes = false;
    do {
      changes = changes || classes.classOf(data[end]) == TPunctuationRuns::entryByte;
      ++end;
    } while (end < size && (kind[static_cast<unsigned char>(data[end])] & kWordByte) == 0);
    if (!changes) {
      for (; read < end; ++read) putBlank(kOrigins ? origins[read] : 0);
      continue;
    }
    // The pass writes over the run as it puts its result: the result and the run's origins are
    // read from copies.
    const TRunResults::TResult result = results->resultOf(classes, std::string_view(data + read, end - read));
    if constexpr (kOrigins) runOrigins.assign(origins + read, origins + end);
    for (size_t k = 0; k < result.bytes.size(); ++k) {
      const char c = result.bytes[k];
      const uint32_t origin = kOrigins ? runOrigins[result.origin(k)] : 0;
      if (c == ' ') {
        putBlank(origin);
        continue;
      }
      const uint8_t is = kind[static_cast<unsigned char>(c)];
      if ((is & kDroppedAtWordStart) != 0 && wordStart) continue;
      wordStart = (is & kStartsWord) != 0;
      if constexpr (kOrigins) origins[write] = origin;
      data[write++] = mapped[static_cast<unsigned char>(c)];
    }
    read = end;
  }
  return write;
}

// runInOnePass over text, with runs (or without punctuation removal) and the later steps.
void runStepsInOnePass(std::string& text, std::vector<uint32_t>* origins, const TPunctuationRuns* runs,
                       TRunResults* results, const TLaterSteps& steps) {
  static const TPunctuationRuns noEntries({});
  const TPunctuationRuns& classes = runs != nullptr ? *runs : noEntries;
  const size_t kept = origins != nullptr
                          ? runInOnePass<true>(text.data(), origins->data(), text.size(), classes, results, steps)
                          : runInOnePass<false>(text.data(), nullptr, text.size(), classes, results, steps);
  text.resize(kept);
  if (origins != nullptr) origins->resize(kept);
}

}  // namespace

void TPreProcDoc::configure(const TConfig& config) {
  removePunctuationFlag = config.removePontuation;
  removeStopWordsFlag = config.removeStopWords;
  removeNumbersFlag = config.removeNumbers;
  lowerCaseFlag = config.lowerCase;
  threadCount = config.threads;
  unicodeFlag = config.textEncoding != TTextEncoding::bytes;
  // A missing lists file leaves the lists empty, and the steps that use them change nothing.
  getLists().load(config.languageFileName);
  if (unicodeFlag) {
    // The lists, read in the documents' encoding, match the text as the Unicode step leaves it. A
    // stop word that the step splits (a punctuation mark blanked) matches the words it becomes,
    // one blank between them as the text has them.
    const TUnicodeSteps all = unicodeSteps();
    const TUnicodeSteps normalisedOnly{all.foldCase, false, false};
    const TTextEncoding encoding = config.textEncoding;
    const auto stopWord = [&](const std::string& word) {
      const std::string normalised = unicodeStep(decodeText(word, encoding), all, nullptr);
      std::string words;
      for (size_t at = 0; at < normalised.size();) {
        const size_t end = std::min(normalised.find(' ', at), normalised.size());
        if (end > at) {
          if (!words.empty()) words += ' ';
          words.append(normalised, at, end - at);
        }
        at = end + 1;
      }
      return words;
    };
    const auto punctuationEntry = [&](const std::string& entry) {
      return unicodeStep(decodeText(entry, encoding), normalisedOnly, nullptr);
    };
    getLists().rewriteEntries(stopWord, punctuationEntry);
  }
}

TUnicodeSteps TPreProcDoc::unicodeSteps() const {
  return TUnicodeSteps{lowerCaseFlag, removePunctuationFlag, removeNumbersFlag};
}

TLanguageLists& TPreProcDoc::getLists() {
  const std::lock_guard<std::mutex> guard(indexLock);
  // The caller may change the lists.
  stopWordIndex.reset();
  runsIndex.reset();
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

std::shared_ptr<const TPunctuationRuns> TPreProcDoc::punctuationRuns() const {
  const std::lock_guard<std::mutex> guard(indexLock);
  if (runsIndex) return runsIndex;
  std::vector<std::string> entries;
  for (int i = 0; i < lists.punctuationCount(); ++i) entries.push_back(*lists.punctuationEntry(i));
  runsIndex = std::make_shared<const TPunctuationRuns>(std::move(entries));
  return runsIndex;
}

void TPreProcDoc::runSteps(std::string& working, std::vector<uint32_t>* origins, TRunResults& results) const {
  if (unicodeFlag) working = unicodeStep(working, unicodeSteps(), origins);
  std::shared_ptr<const TPunctuationRuns> runs;
  if (removePunctuationFlag) runs = punctuationRuns();
  std::shared_ptr<const TStopWordIndex> index;
  if (removeStopWordsFlag) index = stopWords();
  const bool stopWordsLeft = index && !index->passes.empty();
  TLaterSteps later{removeNumbersFlag, lowerCaseFlag, nullptr};
  if (stopWordsLeft && index->usable) later.stopWords = index.get();
  if (runs || later.numbers || later.lower || later.stopWords != nullptr) {
    runStepsInOnePass(working, origins, runs.get(), &results, later);
  }
  // A stop word with a blank can match across segments: the list's passes one by one, last.
  if (stopWordsLeft && !index->usable) stripStopWords(working, origins);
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
  TRunResults results;
  runSteps(working, origins, results);
  return working;
}

int TPreProcDoc::preProcessAll(TFiles& files) {
  logInfo("log_start_preProc");
  // Built here, once, rather than by the first of the threads.
  if (removeStopWordsFlag) stopWords();
  if (removePunctuationFlag) punctuationRuns();
  TParallelTasks parallel(threadCount, static_cast<size_t>(files.size()));
  const std::vector<int> runs = files.textRuns(8 * parallel.size());
  std::vector<TRunResults> results(static_cast<size_t>(parallel.size()));
  std::vector<std::string> padded(static_cast<size_t>(parallel.size()));
  progressStart("documents preprocessed", files.size());
  // Each text becomes what normalise would make of it. Padding a text where it lies moves it to
  // fresh memory, and the first touch of fresh memory costs more than copying: a text up to
  // kPaddedAside is padded and rewritten in a buffer of the thread's, and the result (most often
  // shorter) copied back into the text's own memory. A larger one is rewritten where it lies, so
  // that a large document is never held both as read and as preprocessed.
  constexpr size_t kPaddedAside = size_t{1} << 20;
  parallel.run(
      runs.empty() ? 0 : runs.size() - 1,
      [&](size_t task, int worker) {
        std::string& working = padded[static_cast<size_t>(worker)];
        for (int d = runs[task]; d < runs[task + 1]; ++d) {
          std::string& text = files.document(d)->mutableText();
          if (text.size() > kPaddedAside) {
            text.insert(0, blank);
            text += blank;
            runSteps(text, nullptr, results[static_cast<size_t>(worker)]);
            continue;
          }
          working.assign(blank);
          working += text;
          working += blank;
          runSteps(working, nullptr, results[static_cast<size_t>(worker)]);
          text.assign(working);
        }
      },
      [&](size_t task) {
        for (int d = runs[task]; d < runs[task + 1]; ++d) {
          const std::string path = files.document(d)->fullPath();
          if (removePunctuationFlag) logInfo("log_punctuation_removed", path);
          if (removeNumbersFlag) logInfo("log_numbers_removed", path);
          if (lowerCaseFlag) logInfo("log_lowercase_executed", path);
          if (removeStopWordsFlag) logInfo("log_stopWord_removed", path);
          progressAdvance();
        }
      });
  progressEnd();
  return files.size();
}

void TPreProcDoc::stripPunctuation(std::string& text, std::vector<uint32_t>* origins) const {
  TRunResults results;
  runStepsInOnePass(text, origins, punctuationRuns().get(), &results, TLaterSteps{});
}

void TPreProcDoc::stripPunctuationPerEntry(std::string& text, std::vector<uint32_t>* origins) const {
  punctuationRuns()->applyEntries(text, origins);
}

void TPreProcDoc::stripNumbers(std::string& text, std::vector<uint32_t>* origins) const {
  runStepsInOnePass(text, origins, nullptr, nullptr, TLaterSteps{true, false, nullptr});
}

void TPreProcDoc::lowerText(std::string& text) const {
  for (char& c : text) c = lowered(c);
}

void TPreProcDoc::stripStopWords(std::string& text, std::vector<uint32_t>* origins) const {
  const std::shared_ptr<const TStopWordIndex> index = stopWords();
  if (index->passes.empty()) return;
  if (index->usable) {
    runStepsInOnePass(text, origins, nullptr, nullptr, TLaterSteps{false, false, index.get()});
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
