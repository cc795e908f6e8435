// A document set whose chunks are numbered in one dictionary, as extraction leaves it, built from
// chunk lists for tests of the comparison and of what is written from it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/files.h"
#include "vocabulary/chunkdictionary.h"
#include "numbered.h"

struct NumberedFiles {
  TFiles files;
  std::shared_ptr<TChunkDictionary> dictionary = std::make_shared<TChunkDictionary>();

  // A document in folder "in" with the given chunk occurrences.
  void add(const std::string& name, const std::vector<std::string>& chunks) {
    files.addFile(name, "in");
    std::vector<std::string_view> views(chunks.begin(), chunks.end());
    std::vector<uint64_t> hashes;
    for (const std::string& chunk : chunks) hashes.push_back(TVocabulary::hashOf(chunk));
    std::vector<uint32_t> numbers;
    dictionary->addAll(views, hashes, numbers);
    files.document(files.size() - 1)->takeChunkNumbers(numbers, dictionary);
  }
  // A document of the distinct chunks c<from>, c<from + 1>, ...
  void addCounted(const std::string& name, int distinct, int from = 0) {
    std::vector<std::string> chunks;
    for (int i = 0; i < distinct; ++i) chunks.push_back(::numbered("c", from + i));
    add(name, chunks);
  }
  // The set, once every document is added.
  const TFiles& numbered() {
    std::vector<TDocument*> documents;
    for (int i = 0; i < files.size(); ++i) documents.push_back(files.document(i));
    finishNumbering(documents, *dictionary, 1);
    return files;
  }
};
