// Cutting texts into word n-grams and dropping documents without any.
#include "grams/extract.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "context/environment.h"
#include "run_context.h"
#include "temp_dir.h"
#include "numbered.h"

using namespace std::string_literals;

namespace {

using Counts = std::map<std::string, int32_t>;

// Collects the counts in an ordered map keyed by copies of the chunks, so that comparing with an
// expected map does not hang on the vocabulary's hash order.
Counts countsOf(const TDocument& document) {
  Counts counts;
  document.vocabulary()->forEach([&](std::string_view chunk, int32_t count) { counts[std::string(chunk)] = count; });
  return counts;
}

}  // namespace

TEST(ExtractDocument, CutsWordWindowsJoinedByOneBlank) {
  struct Case { const char* name; int32_t gramsSize; std::string text; Counts want; };
  // The blanks at both ends must not show up in any chunk. Six words in windows of three give 6 -
  // 3 + 1 = 4 chunks.
  const std::string sentence = " the cat sat on the mat ";
  const Case cases[] = {
      {"windows of three", 3, sentence,
       {{"the cat sat", 1}, {"cat sat on", 1}, {"sat on the", 1}, {"on the mat", 1}}},
      {"single words", 1, sentence, {{"the", 2}, {"cat", 1}, {"sat", 1}, {"on", 1}, {"mat", 1}}},
      {"fewer words than a window give one chunk", 10, sentence, {{"the cat sat on the mat", 1}}},
      {"window as long as the text", 6, sentence, {{"the cat sat on the mat", 1}}},
      {"repeated chunks counted", 2, "a b a b a b", {{"a b", 3}, {"b a", 2}}},
      {"all six white-space bytes separate", 2, "\t\n a\v\fb\r\r  c \n", {{"a b", 1}, {"b c", 1}}},
      {"one word", 3, "word", {{"word", 1}}},
      {"byte 160 and other bytes belong to words", 2, "a\xa0" "b \x01\x85 \0z"s,
       {{"a\xa0" "b \x01\x85", 1}, {"\x01\x85 \0z"s, 1}}},
      {"white space only gives nothing", 3, " \n\t\r\n  ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Extractor and document are new for each case, because extracting adds to what a vocabulary
    // already holds.
    TExtractGrams extract;
    extract.gramsSize = c.gramsSize;
    TDocument document("a.txt", "in");
    document.setText(c.text);
    // The result counts distinct chunks, not windows: "a b a b a b" cut in twos has five windows
    // but gives 2. White space only gives 0, not -1.
    EXPECT_EQ(extract.extractDocument(&document), static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(countsOf(document), c.want);
  }
}

TEST(ExtractDocument, NoDocumentOrEmptyTextIsMinusOne) {
  TExtractGrams extract;
  EXPECT_EQ(extract.extractDocument(nullptr), -1);
  TDocument document("a.txt", "in");
  EXPECT_EQ(extract.extractDocument(&document), -1);
  EXPECT_EQ(document.chunkCount(), 0);
}

TEST(ExtractDocument, AddsToWhatTheVocabularyHolds) {
  TExtractGrams extract;
  extract.gramsSize = 2;
  TDocument document("a.txt", "in");
  document.setText("x y z");
  EXPECT_EQ(extract.extractDocument(&document), 2);
  // The second call cuts the same text again: each count goes from 1 to 2, while the result stays
  // at the two distinct chunks.
  EXPECT_EQ(extract.extractDocument(&document), 2);
  EXPECT_EQ(countsOf(document), (Counts{{"x y", 2}, {"y z", 2}}));

  // A size of 0 or less adds nothing and reports what is there.
  extract.gramsSize = 0;
  EXPECT_EQ(extract.extractDocument(&document), 2);
  EXPECT_EQ(countsOf(document), (Counts{{"x y", 2}, {"y z", 2}}));
}

TEST(ExtractDocument, LargeTexts) {
  TExtractGrams extract;
  std::string text;
  const int words = 300000;
  for (int i = 0; i < words; ++i) text += numbered("w", i) + (i % 7 == 0 ? "\n" : " ");
  TDocument many("a.txt", "in");
  many.setText(text);
  // All words differ, so no window repeats, and with the default size of three the last two words
  // start none: 300000 - 2 = 299998 distinct chunks.
  EXPECT_EQ(extract.extractDocument(&many), words - 2);
  // w7 is followed by a line end, as 7 % 7 == 0, so this chunk is found only if the line end
  // became a blank.
  EXPECT_EQ(many.vocabulary()->occurrences("w6 w7 w8"), 1);
  EXPECT_EQ(many.vocabulary()->occurrences("w299997 w299998 w299999"), 1);

  // One line without any white space is one word, hence one chunk holding all of it.
  const std::string line(8 << 20, 'x');
  TDocument single("b.txt", "in");
  single.setText(line);
  // One word is fewer than the window of three, so the cutter takes its branch for short texts and
  // hands over the whole line as one chunk.
  EXPECT_EQ(extract.extractDocument(&single), 1);
  EXPECT_EQ(single.vocabulary()->occurrences(line), 1);
}

TEST(ExtractGramsConfigure, TakesTheGramsSize) {
  TKeyValueFile store;
  store.setValue("gramsSize", "5");
  TExtractGrams extract;
  EXPECT_EQ(extract.gramsSize, 3);
  extract.configure(TConfig(store));
  EXPECT_EQ(extract.gramsSize, 5);
}

// Outside the anonymous namespace: the tests derive from it, and a derived class may not have a base
// of internal linkage where it is defined in a file a unity build includes.
class ExtractAllTest : public testing::Test {
 protected:
  void install(bool showLog, bool showWarning) {
    // Destroys the old context before the new one is built; the assignment alone would have both
    // alive for a moment.
    context.reset();
    context = RunContext::withSwitches(showLog, showWarning);
  }

  // A document whose file exists, with the given text (none when empty).
  void addDocument(const std::string& name, const std::string& text) {
    // The file must exist, or extractAll gives -1; its contents differ from the text set below,
    // which is what gets cut.
    dir.write(name, "on disk");
    files.addFile(name, dir.str());
    files.document(files.size() - 1)->setText(text);
  }

  std::vector<std::pair<int, std::string>> entries() const {
    std::vector<std::pair<int, std::string>> got;
    for (const TLogEntry& entry : context->log.getEntries()) got.emplace_back(entry.level, entry.text);
    return got;
  }

  TempDir dir;
  std::unique_ptr<RunContext> context;
  TFiles files;
  TExtractGrams extract;
};

TEST_F(ExtractAllTest, RemovesDocumentsWithoutTextAndGoesOnAtTheSameIndex) {
  struct Case { bool showLog, showWarning; std::vector<int> levels; std::vector<std::string> keys; };
  const Case cases[] = {
      {true, true, {3, 3}, {"warning_chunks_not_extracted", "file_removed_from_process"}},
      {false, true, {3}, {"warning_chunks_not_extracted"}},
      {true, false, {3}, {"file_removed_from_process"}},
      {false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "log " << c.showLog << " warnings " << c.showWarning);
    install(c.showLog, c.showWarning);
    files = TFiles();
    addDocument("a.txt", "one two three");
    addDocument("b.txt", "");
    // Right after another empty document: once b.txt is removed, c.txt moves to its place, and a
    // walk that stepped on would miss it.
    addDocument("c.txt", "");
    addDocument("d.txt", " \n ");
    const std::string bPath = files.document(1)->fullPath(), cPath = files.document(2)->fullPath();

    EXPECT_EQ(extract.extractAll(files), 2);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.document(0)->fileName(), "a.txt");
    EXPECT_EQ(files.document(0)->chunkCount(), 1);
    // White space only is not an empty text: the document stays, without chunks.
    EXPECT_EQ(files.document(1)->fileName(), "d.txt");
    EXPECT_EQ(files.document(1)->chunkCount(), 0);

    std::vector<std::pair<int, std::string>> want;
    // Entries run document by document: with both switches on, b.txt's warning and removal come
    // before c.txt's two, four entries in all.
    for (const std::string& path : {bPath, cPath}) {
      for (size_t k = 0; k < c.keys.size(); ++k) want.emplace_back(c.levels[k], c.keys[k] + " " + path);
    }
    EXPECT_EQ(entries(), want);
  }
}

TEST_F(ExtractAllTest, EmptySetIsZeroAndSilent) {
  install(true, true);
  EXPECT_EQ(extract.extractAll(files), 0);
  EXPECT_TRUE(context->log.getEntries().empty());
}

TEST_F(ExtractAllTest, MissingFileTouchesNothing) {
  install(true, true);
  addDocument("a.txt", "one two three");
  addDocument("b.txt", "");
  files.addFile("gone.txt", dir.str());
  // Has text, so that only the missing file can cause the -1.
  files.document(2)->setText("four five six");
  EXPECT_EQ(extract.extractAll(files), -1);
  ASSERT_EQ(files.size(), 3);
  // The missing file is last, yet the documents before it have no chunks and the empty b.txt is
  // still listed: nothing is cut or removed until every file was found.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(files.document(i)->chunkCount(), 0);
  EXPECT_TRUE(context->log.getEntries().empty());
}

// Chunks reach the dictionary a block at a time: a document of several blocks keeps every
// occurrence, counted once per chunk across the blocks, and shares its numbers with the others.
TEST_F(ExtractAllTest, NumbersChunksOfDocumentsLongerThanOneBlock) {
  install(false, false);
  std::string text;
  const int words = 100000;
  // The words start over every 30000, so a window is fixed by its first word: 99998 windows, but
  // 30000 distinct ones, with w29999 w0 w1 at the turn.
  for (int i = 0; i < words; ++i) text += numbered("w", i % 30000) + (i % 9 == 0 ? "\n\t" : "  ");
  addDocument("long.txt", text);
  addDocument("short.txt", "w5 w6 w7 other");
  const std::optional<TChunkSets> sets = extract.numberAll(files);
  ASSERT_TRUE(sets);
  ASSERT_EQ(sets->sets.size(), 2u);
  const TDocument& document = *files.document(0);
  const TChunkDictionary& dictionary = *sets->dictionary;
  const std::vector<uint32_t>& ids = sets->sets[0].ids;
  ASSERT_EQ(ids.size(), 30000u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  std::set<std::string> chunks;
  for (const uint32_t id : ids) chunks.insert(std::string(dictionary.chunk(id)));
  EXPECT_EQ(chunks.size(), ids.size());
  EXPECT_EQ(chunks.count("w29999 w0 w1"), 1u);
  EXPECT_EQ(chunks.count("w5 w6 w7"), 1u);
  const std::vector<uint32_t>& shorter = sets->sets[1].ids;
  ASSERT_EQ(shorter.size(), 2u);
  // The short text gives w5 w6 w7, shared with the long one, and w6 w7 other, which is not. Ids
  // are sorted by number, so either place may hold the shared one.
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), shorter[0]) || std::binary_search(ids.begin(), ids.end(), shorter[1]));
  // Its text is counted: it was let go during extraction.
  EXPECT_TRUE(document.text().empty());
}
