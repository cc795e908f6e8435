// The chunks of one document with their numbers of occurrences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class TVocabulary {
 public:
  // One more occurrence of chunk; an empty chunk is ignored.
  void addChunk(std::string_view chunk);
  // -1 for an empty chunk, 0 when absent, otherwise its count.
  int32_t occurrences(std::string_view chunk) const;
  // Distinct chunks, not the sum of the counts.
  int32_t chunkCount() const { return static_cast<int32_t>(chunks.size()); }
  bool hasChunks() const { return !chunks.empty(); }
  void clear() { chunks.clear(); }
  // Walks this vocabulary, looks each chunk up in other, and leaves exactly the shared chunks in
  // common, each counted once; returns their number. Walk the smaller of the two.
  int32_t intersect(const TVocabulary& other, TVocabulary& common) const;
  // Writes the vocabulary file; -1 for an empty path or a file that cannot be opened or fully
  // written, otherwise the number of records written.
  int32_t saveToFile(const std::string& path) const;

  template <typename Visit>
  void forEach(Visit visit) const {
    for (const auto& [chunk, count] : chunks) visit(chunk, count);
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> chunks;
};

