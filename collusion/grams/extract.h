// Cutting every document's text into word n-grams counted in its vocabulary.
#pragma once

#include <cstdint>

#include "config/config.h"
#include "documents/files.h"

class TExtract {
 public:
  virtual ~TExtract() = default;
  virtual void configure(const TConfig& config) = 0;
  virtual int32_t extractAll(TFiles& files) = 0;
};

class TExtractGrams : public TExtract {
 public:
  void configure(const TConfig& config) override;
  // -1 when a document's file has gone; otherwise the documents left after those without text
  // were removed. Documents are cut on the configured threads; their chunks end up numbered in
  // one dictionary for the study (TDocument::internChunks).
  int32_t extractAll(TFiles& files) override;
  // -1 without a document or with an empty text, otherwise the document's chunkCount.
  int32_t extractDocument(TDocument* document) const;

  int32_t gramsSize = 3;
  int threadCount = 0;
  // Chunks are numbered in a study-wide dictionary only for comparing; vocabularies alone (mode 1)
  // are written from each document's own.
  bool numberChunks = true;
};
