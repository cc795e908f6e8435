// A document set whose chunks are numbered in one dictionary, as extraction leaves it, built from
// chunk lists for tests of the comparison and of what is written from it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/files.h"
#include "vocabulary/chunkdictionary.h"
#include "vocabulary/chunksets.h"
#include "numbered.h"

struct NumberedFiles {
  TFiles files;
  std::shared_ptr<TChunkDictionary> dictionary = std::make_shared<TChunkDictionary>();
  std::vector<std::vector<uint32_t>> occurrences;
  // The documents' numbered chunks, once numbered() has run.
  TChunkSets sets;

  // A document in folder "in" with the given chunk occurrences.
  void add(const std::string& name, const std::vector<std::string>& chunks) {
    files.addFile(name, "in");
    std::vector<std::string_view> views(chunks.begin(), chunks.end());
    std::vector<uint64_t> hashes;
    for (const std::string& chunk : chunks) hashes.push_back(TVocabulary::hashOf(chunk));
    std::vector<uint32_t> numbers;
    dictionary->addAll(views, hashes, numbers);
    occurrences.push_back(std::move(numbers));
  }
  // A document of the distinct chunks c<from>, c<from + 1>, ...
  void addCounted(const std::string& name, int distinct, int from = 0) {
    std::vector<std::string> chunks;
    for (int i = 0; i < distinct; ++i) chunks.push_back(::numbered("c", from + i));
    add(name, chunks);
  }
  // The set, once every document is added; its chunk sets are in sets (numbered the first time).
  const TFiles& numbered() {
    if (!done) sets = numberedSets(dictionary, occurrences, 1);
    done = true;
    return files;
  }
  // The chunk set of document d, once numbered.
  const TChunkSet& set(int d) {
    numbered();
    return sets.sets[static_cast<size_t>(d)];
  }

 private:
  bool done = false;
};
