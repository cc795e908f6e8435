// Cutting every document's text into word n-grams counted in its vocabulary.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/words.h"
#include "config/config.h"
#include "documents/files.h"
#include "vocabulary/chunksets.h"

class TExtract {
 public:
  virtual ~TExtract() = default;
  virtual void configure(const TConfig& config) = 0;
  virtual int32_t extractAll(TFiles& files) = 0;
};

// Cuts a text into its chunks of size words by the window rule of base/words.h, each with its
// hash rolled from its words' hashes. The windows are streamed: what is kept per chunk is only
// the last size words' starts and hashes, so a text costs no memory beyond itself.
class TChunkCutter {
 public:
  // Rewrites text in place as its words joined by single blanks (every chunk is then one substring
  // of it) and calls visit(chunk, hash) for each chunk in order, hash being TVocabulary::hashOf
  // (chunk). A chunk stays valid while text is neither changed nor freed.
  template <typename Visit>
  void cut(std::string& text, size_t size, Visit visit);

 private:
  // The last size words: starts[k % size], and hashes twice (at k % size and k % size + size),
  // so that any size consecutive words are one run of the array.
  std::vector<size_t> starts;
  std::vector<uint64_t> hashes;
};

template <typename Visit>
void TChunkCutter::cut(std::string& text, size_t size, Visit visit) {
  if (size == 0) return;
  starts.assign(size, 0);
  hashes.assign(2 * size, 0);
  char* const data = text.data();
  size_t write = 0;  // the compacted text so far; never past the word being read
  size_t words = 0;
  size_t slot = 0;  // words % size
  forEachWord(text, [&](size_t begin, size_t end) {
    if (write > 0) data[write++] = ' ';
    const size_t length = end - begin;
    if (write != begin) std::memmove(data + write, data + begin, length);
    const std::string_view word(data + write, length);
    starts[slot] = write;
    hashes[slot] = hashes[slot + size] = wordHash(word);
    write += length;
    ++words;
    slot = slot + 1 == size ? 0 : slot + 1;
    // slot now also names the first word of the window that ends here.
    if (words >= size) visit(std::string_view(data + starts[slot], write - starts[slot]), windowHash(&hashes[slot], size));
  });
  text.resize(write);
  // Fewer words than a window: one chunk of them all.
  if (words > 0 && words < size) visit(std::string_view(text), windowHash(hashes.data(), words));
}

class TExtractGrams : public TExtract {
 public:
  void configure(const TConfig& config) override;
  // Counts every document's chunks in its own vocabulary, for a study that writes vocabularies
  // only: -1 when a document's file has gone; otherwise the documents left after those without
  // text were removed. Documents are cut on the configured threads.
  int32_t extractAll(TFiles& files) override;
  // For comparing: every document's chunks numbered in one dictionary for the study, the sets in
  // the documents' order after those without text were removed; none when a document's file has
  // gone.
  [[nodiscard]] std::optional<TChunkSets> numberAll(TFiles& files);
  // -1 without a document or with an empty text, otherwise the document's chunkCount.
  int32_t extractDocument(TDocument* document) const;

  int32_t gramsSize = 3;
  int threadCount = 0;
  // The archive keeps each document's words as cut (text() after extraction: the words joined by
  // single blanks), which cutting again gives the same chunks from.
  bool keepWords = false;

 private:
  // One thread's buffers, kept from document to document.
  struct TWorkerScratch {
    TChunkCutter cutter;
    // A bounded block of chunks on their way into the dictionary, and their numbers.
    std::vector<std::string_view> chunks;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> blockNumbers;
  };
  // extractDocument with a cutter kept from document to document.
  int32_t extractCounted(TDocument* document, TChunkCutter& cutter) const;
  // The document's chunks into dictionary, their numbers one per occurrence into numbers; false
  // without a document or with an empty text.
  bool extractNumbered(TDocument* document, TChunkDictionary& dictionary, TWorkerScratch& scratch,
                       std::vector<uint32_t>& numbers) const;
  // cut(document, scratch) for every document on the threads, in runs of about equal text; the
  // documents it could not cut are named and removed, after remove(their places) has run.
  template <typename Cut, typename Remove>
  int32_t cutEach(TFiles& files, Cut cut, Remove remove);
};
