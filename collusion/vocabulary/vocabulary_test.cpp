// Counting chunks, the study dictionary and the vocabulary file order.
#include "vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "base/filestatus.h"
#include "temp_dir.h"
#include "vocabulary/chunkdictionary.h"
#include "numbered.h"

// Chunks differing only in a capital letter or a second blank are counted apart. The empty chunk
// is told from an absent one: -1 against 0, and adding it leaves the vocabulary without chunks.
TEST(Vocabulary, CountsDistinctChunksByteForByte) {
  TVocabulary vocabulary;
  EXPECT_FALSE(vocabulary.hasChunks());
  vocabulary.addChunk("");
  EXPECT_EQ(vocabulary.chunkCount(), 0);
  EXPECT_EQ(vocabulary.occurrences(""), -1);
  for (int i = 0; i < 3; ++i) vocabulary.addChunk("the cat sat");
  vocabulary.addChunk("The cat sat");
  vocabulary.addChunk("the  cat sat");
  EXPECT_TRUE(vocabulary.hasChunks());
  EXPECT_EQ(vocabulary.chunkCount(), 3);
  EXPECT_EQ(vocabulary.occurrences("the cat sat"), 3);
  EXPECT_EQ(vocabulary.occurrences("The cat sat"), 1);
  EXPECT_EQ(vocabulary.occurrences("absent"), 0);
  vocabulary.clear();
  EXPECT_FALSE(vocabulary.hasChunks());
}

namespace {

// Adds each chunk as many times as its count says, so the chunks are numbered in list order and a
// count of 0 would leave its chunk out. The texts are C strings, so a chunk given here ends at its
// first NUL.
TVocabulary vocabularyOf(std::initializer_list<std::pair<const char*, int>> chunks) {
  TVocabulary vocabulary;
  for (const auto& [chunk, count] : chunks) {
    for (int i = 0; i < count; ++i) vocabulary.addChunk(chunk);
  }
  return vocabulary;
}

}  // namespace

// Compares whole files byte for byte, so separators count too: a line break stands between records
// but none follows the last. In the nine-chunk case 10 is written between 2 and 1, because "10"
// and "1" share their first digit and then "0" is greater than the line feed.
TEST(VocabularyFile, WritesPaddedCountsInDescendingByteOrder) {
  struct Case { const char* name; TVocabulary vocabulary; std::string bytes; };
  const Case cases[] = {
      {"empty", TVocabulary(), ""},
      {"one chunk", vocabularyOf({{"the cat", 7}}), "7\r\nthe cat"},
      {"by count then bytes", vocabularyOf({{"on the mat", 1}, {"the cat sat", 2}, {"cat sat on", 2}}),
       "2\r\nthe cat sat\r\n2\r\ncat sat on\r\n1\r\non the mat"},
      {"equal counts descend bytewise", vocabularyOf({{"apple tree", 1}, {"zebra crossing", 1}, {"ab", 1}, {"ab c", 1}}),
       "1\r\nzebra crossing\r\n1\r\napple tree\r\n1\r\nab c\r\n1\r\nab"},
      {"high bytes sort above ascii", vocabularyOf({{"z", 1}, {"\xe9t\xe9", 1}}), "1\r\n\xe9t\xe9\r\n1\r\nz"},
      // Nine chunks give a width of 1: the count 10 sorts by its leading digit.
      {"long count sorts by its digits",
       vocabularyOf({{"c10", 10}, {"c9", 9}, {"c8", 8}, {"c7", 7}, {"c6", 6}, {"c5", 5}, {"c4", 4}, {"c2", 2}, {"c1", 1}}),
       "9\r\nc9\r\n8\r\nc8\r\n7\r\nc7\r\n6\r\nc6\r\n5\r\nc5\r\n4\r\nc4\r\n2\r\nc2\r\n10\r\nc10\r\n1\r\nc1"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case saves to the same path, so each save must also replace what the case before it
    // left.
    const std::string path = dir.file("v.voc");
    EXPECT_EQ(c.vocabulary.saveToFile(path), c.vocabulary.chunkCount());
    EXPECT_EQ(readBytes(path), c.bytes);
  }
}

// Ten distinct chunks give a width of 2, whatever the counts are. The chunk w0 is added 1 + 150
// times, and its count 151 is written whole though it is wider than the padding; the others become
// 01. The record of w0 takes 3 + 2 + 2 + 2 = 9 bytes, so the next one starts at byte 9.
TEST(VocabularyFile, WidthFollowsTheNumberOfDistinctChunks) {
  TVocabulary vocabulary;
  for (int i = 0; i < 10; ++i) vocabulary.addChunk(numbered("w", i));
  for (int i = 0; i < 150; ++i) vocabulary.addChunk("w0");
  TempDir dir;
  ASSERT_EQ(vocabulary.saveToFile(dir.file("v.voc")), 10);
  const std::string bytes = readBytes(dir.file("v.voc"));
  EXPECT_EQ(bytes.substr(0, 9), "151\r\nw0\r\n");
  EXPECT_EQ(bytes.substr(9, 8), "01\r\nw9\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "01\r\nw1");
}

// An empty path and a folder that does not exist both give -1, and the folder is not created on
// the way. Saving over a longer file must leave nothing of its old end.
TEST(VocabularyFile, FailuresAndReplacement) {
  const TVocabulary vocabulary = vocabularyOf({{"a b", 1}});
  TempDir dir;
  EXPECT_EQ(vocabulary.saveToFile(""), -1);
  EXPECT_EQ(vocabulary.saveToFile(dir.file("missing/v.voc")), -1);
  EXPECT_FALSE(pathExists(dir.file("missing")));
  const std::string path = dir.write("v.voc", "an older, longer content");
  EXPECT_EQ(vocabulary.saveToFile(path), 1);
  EXPECT_EQ(readBytes(path), "1\r\na b");
#ifndef _WIN32
  // On Linux /dev/full opens normally but refuses written data for lack of space, so here the
  // failure comes from writing, not from opening.
  TVocabulary big;
  for (int i = 0; i < 20000; ++i) big.addChunk("chunk number " + std::to_string(i));
  EXPECT_EQ(big.saveToFile("/dev/full"), -1);
#endif
}

// Checks the writer against a plain model: build every sort text, sort them as strings, then turn
// them into file bytes. The model shares no sorting code with the writer.
TEST(VocabularyFile, OrderEqualsSortingTheSortTextsByteWise) {
  // Short chunks over bytes that stress the comparison: NUL, high bytes, digits, shared starts.
  const std::string alphabet("\0a\xff" "1 \x80z", 7);
  // A fixed seed makes every run draw the same chunks, so a failing round can be repeated.
  std::mt19937 random(7);
  TempDir dir;
  for (int round = 0; round < 200; ++round) {
    TVocabulary vocabulary;
    // Now and then thousands of one count, which are spread by their first bytes before sorting.
    const int additions = round % 50 == 0 ? 20000 : 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < additions; ++i) {
      std::string chunk;
      const int length = 1 + static_cast<int>(random() % 10);
      for (int j = 0; j < length; ++j) chunk += alphabet[random() % alphabet.size()];
      // Chunks with a blank at either end are skipped, so a round may hold fewer chunks than
      // additions, or none; the expected file is then empty.
      if (chunk.front() == ' ' || chunk.back() == ' ') continue;
      // About a quarter of the chunks are repeated up to 15 times. In a round with fewer than ten
      // distinct chunks the width is 1, so a count such as 12 outgrows the padding.
      const int repeat = random() % 4 == 0 ? 1 + static_cast<int>(random() % 15) : 1;
      for (int k = 0; k < repeat; ++k) vocabulary.addChunk(chunk);
    }
    const size_t width = std::to_string(vocabulary.chunkCount()).size();
    std::vector<std::string> texts;
    vocabulary.forEach([&](std::string_view chunk, int32_t count) {
      std::string digits = std::to_string(count);
      if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
      texts.push_back(digits + "\n" + std::string(chunk));
    });
    std::sort(texts.begin(), texts.end(), std::greater<>());
    std::string want;
    for (const std::string& text : texts) {
      // Each text holds at least a digit and a line feed, so want is empty only before the first
      // record.
      if (!want.empty()) want += "\r\n";
      // The alphabet has no line feed, so the only one in a text is the one after the count.
      for (char c : text) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ASSERT_EQ(vocabulary.saveToFile(dir.file("v.voc")), vocabulary.chunkCount());
    ASSERT_EQ(readBytes(dir.file("v.voc")), want) << "round " << round;
  }
}

// A hash whose slot bits are constant degrades the table into a linear scan; count the probes.
TEST(Vocabulary, ManyDistinctChunksNeedFewProbesEach) {
  TVocabulary vocabulary;
  const int distinct = 300000;
  for (int i = 0; i < distinct; ++i) vocabulary.addChunk("chunk number " + std::to_string(i));
  EXPECT_EQ(vocabulary.chunkCount(), distinct);
  // The bound is an average: 300000 chunks must take fewer than 1200000 probes together, though a
  // single chunk may take more.
  EXPECT_LT(vocabulary.probeCount(), uint64_t(distinct) * 4);
}

namespace {

// Adds one chunk through the list interface, with its hash at the same place in the second list.
// The number returned holds until sortByBytes renumbers the dictionary.
uint32_t addOne(TChunkDictionary& dictionary, const std::string& chunk) {
  std::vector<uint32_t> numbers;
  dictionary.addAll({chunk}, {TVocabulary::hashOf(chunk)}, numbers);
  return numbers.at(0);
}

}  // namespace

// A pair's vocabulary file is written from chunk numbers: the dictionary's number order read
// backwards must give exactly the bytes saveToFile writes for the same chunks counted once.
TEST(ChunkDictionary, NumberOrderReversedIsTheVocabularyFileOrder) {
  // The list has prefixes of one another, bytes below the blank and above ASCII, and chunks that
  // part only after eight bytes.
  const std::vector<std::string> chunks = {"b", "a", "ab", "a b", "a\xff", "a\x01", "abcdefghi", "abcdefgh",
                                           "abcdefgh\x80", "Z", "z", "\xc3\xa9t\xc3\xa9", "10 20", "9"};
  TChunkDictionary dictionary;
  TVocabulary vocabulary;
  std::vector<uint32_t> first;
  for (const std::string& chunk : chunks) {
    first.push_back(addOne(dictionary, chunk));
    vocabulary.addChunk(chunk);
  }
  // The result is indexed by the old number and gives the new one. It may have more entries than
  // there are chunks, hence the check for at least as many.
  const std::vector<uint32_t> renumbered = dictionary.sortByBytes();
  ASSERT_EQ(dictionary.size(), chunks.size());
  ASSERT_GE(renumbered.size(), chunks.size());
  std::vector<std::string_view> descending;
  // The test comes before the decrement takes effect in the body, so the unsigned id runs from
  // size - 1 down to 0 and stops without wrapping round.
  for (uint32_t id = dictionary.size(); id-- > 0;) descending.push_back(dictionary.chunk(id));
  for (size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(dictionary.chunk(renumbered[first[i]]), chunks[i]);
  TempDir dir;
  ASSERT_EQ(vocabulary.saveToFile(dir.file("whole.voc")), static_cast<int32_t>(chunks.size()));
  ASSERT_EQ(saveSingleChunks(dir.file("numbers.voc"), descending), static_cast<int32_t>(chunks.size()));
  EXPECT_EQ(readBytes(dir.file("numbers.voc")), readBytes(dir.file("whole.voc")));
  ASSERT_EQ(saveSingleChunks(dir.file("empty.voc"), {}), 0);
  EXPECT_EQ(readBytes(dir.file("empty.voc")), "");
  EXPECT_EQ(saveSingleChunks("", descending), -1);
  // Formatted ahead, the same bytes, or none past the bound.
  std::string bytes = "before";
  const std::string whole = readBytes(dir.file("whole.voc"));
  // A bound one byte too small still returns the full size but leaves bytes alone; the exact size
  // is enough. With no chunks the size 0 fits a bound of 0, so the old content is cleared.
  EXPECT_EQ(formatSingleChunks(descending, bytes, whole.size() - 1), whole.size());
  EXPECT_EQ(bytes, "before");
  EXPECT_EQ(formatSingleChunks(descending, bytes, whole.size()), whole.size());
  EXPECT_EQ(bytes, whole);
  EXPECT_EQ(formatSingleChunks({}, bytes, 0), 0u);
  EXPECT_EQ(bytes, "");
}

TEST(ChunkDictionary, NumbersFollowUnsignedByteOrderOnAnyNumberOfThreads) {
  // Chunks that agree in their first eight bytes, hold NUL or high bytes, or are prefixes of
  // others: the cases where a prefix key could misorder them.
  std::mt19937 random(7);
  // The length is given because the literal holds a NUL, where a string made from a bare C string
  // would end.
  const std::string alphabet("a \0\x7f\x80\xff", 6);
  std::vector<std::string> chunks;
  for (int i = 0; i < 3000; ++i) {
    std::string chunk = i % 3 == 0 ? "same pre" : "";
    // One to twelve random bytes follow, so short chunks repeat among the 3000 and the dictionary
    // can end up smaller than the list.
    for (size_t length = random() % 12 + 1; length > 0; --length) chunk += alphabet[random() % alphabet.size()];
    chunks.push_back(chunk);
  }
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    // Each thread count starts from a fresh dictionary, since sorting changes the numbers.
    TChunkDictionary dictionary;
    std::vector<uint32_t> first;
    for (const std::string& chunk : chunks) first.push_back(addOne(dictionary, chunk));
    const std::vector<uint32_t> renumbered = dictionary.sortByBytes(threads);
    // Strictly less, so this also shows that no chunk was given two numbers. Views compare their
    // bytes as unsigned, which puts \x80 and \xff after \x7f.
    for (uint32_t id = 1; id < dictionary.size(); ++id) {
      ASSERT_LT(dictionary.chunk(id - 1), dictionary.chunk(id));
    }
    // Repeated chunks share one old number and so must lead to the same new one.
    for (size_t i = 0; i < chunks.size(); ++i) ASSERT_EQ(dictionary.chunk(renumbered[first[i]]), chunks[i]);
  }
}
