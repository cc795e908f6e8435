// Cutting every document's text into word n-grams counted in its vocabulary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "documents/files.h"

class TExtract {
 public:
  virtual ~TExtract() = default;
  virtual void configure(const TConfig& config) = 0;
  virtual int32_t extractAll(TFiles& files) = 0;
};

// Cuts a text into its chunks of size words by the window rule of base/words.h, each with its
// hash rolled from its words' hashes.
class TChunkCutter {
 public:
  void cut(std::string_view text, size_t size);
  // Valid until the next cut.
  std::vector<std::string_view> chunks;
  std::vector<uint64_t> hashes;  // hashes[i] is TVocabulary::hashOf(chunks[i])

 private:
  std::string words;  // the words joined by single blanks: every chunk is one substring of it
  std::vector<size_t> starts;
  std::vector<uint64_t> wordHashes;
};

class TExtractGrams : public TExtract {
 public:
  void configure(const TConfig& config) override;
  // -1 when a document's file has gone; otherwise the documents left after those without text
  // were removed. Documents are cut on the configured threads; their chunks end up numbered in
  // one dictionary for the study (TDocument::takeChunkNumbers).
  int32_t extractAll(TFiles& files) override;
  // -1 without a document or with an empty text, otherwise the document's chunkCount.
  int32_t extractDocument(TDocument* document) const;

  int32_t gramsSize = 3;
  int threadCount = 0;
  // Chunks are numbered in a study-wide dictionary only for comparing; vocabularies alone (mode 1)
  // are written from each document's own.
  bool numberChunks = true;

 private:
  // One thread's buffers, kept from document to document.
  struct TWorkerScratch {
    TChunkCutter cutter;
    std::vector<uint32_t> numbers;
  };
  // extractDocument with a cutter kept from document to document.
  int32_t extractCounted(TDocument* document, TChunkCutter& cutter) const;
  // extractDocument for comparing: the chunks go into dictionary and the document keeps their
  // numbers; false without a document or with an empty text.
  bool extractNumbered(TDocument* document, const std::shared_ptr<TChunkDictionary>& dictionary,
                       TWorkerScratch& scratch) const;
};
