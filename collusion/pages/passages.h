// Shared passages of two documents, found on their normalised words and placed on the text the
// authors wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Preprocessing of one text as the run did it: the normalised text and, per byte of it, the offset
// in the given text it came from.
using TNormalise = std::function<std::string(std::string_view original, std::vector<uint32_t>* origins)>;

// One document prepared for matching: its normalised words and where each lies in the text shown.
struct TMatchText {
  std::vector<std::string_view> words;  // views into normalised
  std::vector<uint64_t> wordHashes;
  std::vector<uint32_t> wordBegin;      // first byte of the word in the text shown
  std::vector<uint32_t> wordEnd;        // one past its last byte
  std::string normalised;
  // Set by indexMatchText, so that a text met in many pairs is indexed once: its chunks of
  // chunkSize words sorted by hash with their first word, and per chunk whether it is left out
  // (empty when none is).
  size_t chunkSize = 0;
  std::vector<std::pair<uint64_t, uint32_t>> chunkIndex;
  // One bit per slot of the chunk hashes, a power of two many: most chunks another text holds are
  // not in this one, and one bit says so without searching the index.
  std::vector<uint64_t> chunkFilter;
  std::vector<char> leftOut;
};

// Normalises shown, a document's text as the run read it (or the start of it), as the run did, and
// cuts it into words by the rule extraction uses.
void prepareMatchText(std::string_view shown, const TNormalise& normalise, TMatchText& out);

// The chunks a comparison left out (the class template's, those common to many documents), each
// as extraction wrote it: its words joined by single blanks.
class TLeftOutChunks {
 public:
  TLeftOutChunks() = default;
  // Keeps a view of chunks: they must outlive this.
  explicit TLeftOutChunks(std::span<const std::string> chunks);
  bool empty() const { return hashes.empty(); }
  // Whether the chunk of length words of text from word start is one of them.
  bool contains(const TMatchText& text, size_t start, size_t length) const;

 private:
  std::span<const std::string> chunks;
  std::vector<std::pair<uint64_t, uint32_t>> hashes;  // chunk hash, its position in chunks; sorted
};

// Indexes text's chunks of gramsSize words and marks those in leftOut (none when null).
void indexMatchText(TMatchText& text, int gramsSize, const TLeftOutChunks* leftOut);

// A highlighted range of a document's bytes, widened to whole words; counterpart is the index of
// the passage on the other side that holds the same wording (-1 when none).
struct TPassage {
  uint32_t begin = 0;
  uint32_t end = 0;
  int32_t counterpart = -1;
  int32_t colour = 0;
};

struct TPassagePair {
  std::vector<TPassage> first;
  std::vector<TPassage> second;
};

// How passages are found and coloured.
struct TPassageRules {
  int gramsSize = 3;
  // Passages of fewer normalised words are not marked; a passage whose counterpart is not marked
  // keeps no counterpart.
  size_t minWords = 1;
  // Colours chosen so that no two neighbouring passages on a side look alike (a passage and its
  // counterpart still share one); otherwise they follow the first document's passages in turn.
  bool distinctNeighbours = false;
};

// Each maximal run of consecutive chunks of gramsSize words that the other text also holds
// becomes a passage (runs whose words overlap make one); passages are in text order on each side,
// and a passage and its counterpart share a colour. Chunks marked left out (indexMatchText) are
// never shared. A text indexed for another chunk size is indexed here for this call.
TPassagePair findPassages(const TMatchText& first, std::string_view firstBytes, const TMatchText& second,
                          std::string_view secondBytes, const TPassageRules& rules);
inline TPassagePair findPassages(const TMatchText& first, std::string_view firstBytes, const TMatchText& second,
                                 std::string_view secondBytes, int gramsSize) {
  TPassageRules rules;
  rules.gramsSize = gramsSize;
  return findPassages(first, firstBytes, second, secondBytes, rules);
}

// The number of distinct colours passages take (the pages' classes c0 .. c7).
inline constexpr int kPassageColours = 8;
