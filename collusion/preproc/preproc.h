// Normalising every document's text before its chunks are extracted.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/config.h"
#include "documents/files.h"
#include "preproc/languagelists.h"
#include "preproc/punctuationruns.h"
#include "unicode/unicode.h"

class TPreProc {
 public:
  virtual ~TPreProc() = default;
  virtual void configure(const TConfig& config) = 0;
  virtual int preProcessAll(TFiles& files) = 0;
  // The text preProcessAll makes of a document whose text is original; with origins, also the
  // offset in original of every byte of it, so that the pages can mark what the author wrote.
  virtual std::string normalise(std::string_view original, std::vector<uint32_t>* origins) const = 0;
};

// The stop words by text, each with the list positions (passes) that remove it, ascending. The
// one-pass removal is usable only when no stop word holds a blank.
struct TStopWordIndex {
  std::unordered_map<std::string_view, std::vector<int32_t>> passes;
  bool usable = true;
  // Most words of a text are no stop word, and most of those are told apart by their length and
  // outer bytes alone, without hashing them: one bit per such sketch of the stop words.
  std::vector<uint64_t> sketches = std::vector<uint64_t>(1024, 0);
  static size_t sketchOf(std::string_view word) {
    const auto first = static_cast<unsigned char>(word.front());
    const auto last = static_cast<unsigned char>(word.back());
    return ((first * 0x9E37u) ^ (last * 0x85EBu) ^ (static_cast<uint32_t>(word.size()) * 0xC2B3u)) & 0xffffu;
  }
  // False when word (not empty) is surely no stop word.
  bool mayHold(std::string_view word) const {
    const size_t sketch = sketchOf(word);
    return (sketches[sketch >> 6] >> (sketch & 63)) & 1u;
  }
};

class TPreProcDoc : public TPreProc {
 public:
  // Copies the four switches and loads the lists file (a missing one leaves the lists empty).
  void configure(const TConfig& config) override;
  // Rewrites every document's text on the threads the configuration allows; the number of
  // documents in the set. The log's entries come in document order whatever the threads.
  int preProcessAll(TFiles& files) override;
  // The text preProcessAll sets for a document whose text is original, padding blanks included.
  // With origins, also the offset in original of every result byte: a blank that replaced an
  // occurrence has its first byte's, the padding blanks 0 and original.size(). Safe on several
  // threads at once.
  std::string normalise(std::string_view original, std::vector<uint32_t>* origins) const override;

  // The steps, each changing the working text in place in one forward pass, in linear time
  // whatever the lists' lengths. With origins, the byte origins are kept in step. normalise and
  // preProcessAll run the steps switched on as one pass where their order allows (all but stop
  // words holding a blank), with exactly the result of these calls one after the other.
  // Punctuation goes run by run (preproc/punctuationruns.h), with the result of the entries' passes.
  void stripPunctuation(std::string& text, std::vector<uint32_t>* origins = nullptr) const;
  // The entries' passes one by one over the whole text, each entry one pass, in list order.
  void stripPunctuationPerEntry(std::string& text, std::vector<uint32_t>* origins = nullptr) const;
  void stripNumbers(std::string& text, std::vector<uint32_t>* origins = nullptr) const;
  void lowerText(std::string& text) const;
  void stripStopWords(std::string& text, std::vector<uint32_t>* origins = nullptr) const;

  // The caller may change the lists through it.
  TLanguageLists& getLists();

 private:
  std::shared_ptr<const TStopWordIndex> stopWords() const;
  // What the Unicode step does under the switches, when the texts are decoded.
  TUnicodeSteps unicodeSteps() const;
  std::shared_ptr<const TPunctuationRuns> punctuationRuns() const;
  // The steps switched on, in their order, on a working text already padded; results keeps the
  // punctuation runs' results from text to text.
  void runSteps(std::string& working, std::vector<uint32_t>* origins, TRunResults& results) const;

  TLanguageLists lists;
  mutable std::mutex indexLock;
  mutable std::shared_ptr<const TStopWordIndex> stopWordIndex;
  mutable std::shared_ptr<const TPunctuationRuns> runsIndex;
  int threadCount = 0;
  bool removePunctuationFlag = false;
  bool removeStopWordsFlag = false;
  bool removeNumbersFlag = false;
  bool lowerCaseFlag = false;
  bool unicodeFlag = false;  // texts decoded: the Unicode step runs first
  const std::string blank = " ";
};
