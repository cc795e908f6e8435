// The preprocessing steps, checked against the literal search-and-erase algorithm, and their log.
#include "preproc/preproc.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "base/paths.h"
#include "run_context.h"
#include "temp_dir.h"

using namespace std::string_literals;

namespace {

// The steps as first written: search, erase or replace in place, resume. Quadratic on large texts,
// kept here as the yardstick that the one-pass steps must match byte for byte.
namespace reference {

// A carriage return does not count, just as in the stage's own number removal: in "a\t1b\n22c\r3d"
// the 1 and the 22 go, while the 3 after the CR stays.
bool wordSeparator(char c) { return c == ' ' || c == '\n' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// One pass over the whole text per entry, in list order, so a later entry sees what the earlier
// ones left. No entry may be empty: find would match at every position and the replacement would
// insert blanks without end.
std::string stripPunctuation(std::string text, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    // The search resumes at found + 1 in the changed text, whichever branch ran. After an erasure
    // the byte that moved into place is therefore skipped: " . . . " with "." ends as " . ". The
    // one-pass steps must reproduce exactly this.
    for (size_t found, pos = 0; (found = text.find(entry, pos)) != std::string::npos; pos = found + 1) {
      const size_t after = found + entry.size();
      // Both neighbours are read from the text as already changed, so a blank put in for the
      // previous occurrence counts. The checks on found and after keep the two reads inside the
      // text, so an occurrence at either end is always replaced.
      if (found > 0 && text[found - 1] == ' ' && after < text.size() && text[after] == ' ') {
        // The entry goes together with the blank after it, so "a , b" becomes "a b" with a single
        // blank left.
        text.erase(found, entry.size() + 1);
      } else {
        text.replace(found, entry.size(), 1, ' ');
      }
    }
  }
  return text;
}

// Walks the text byte by byte and erases a run of digits where a word starts. The text start
// counts as a word start, so "12abc" gives "abc", while the 4 of "A4" stays because the byte
// before it is no separator.
std::string stripNumbers(std::string text) {
  bool afterSeparator = true;
  for (size_t i = 0;; ++i) {
    if (afterSeparator && i < text.size() && digit(text[i])) {
      size_t end = i;
      while (end < text.size() && digit(text[end])) ++end;
      // After the erasure position i holds the byte that followed the run, never a digit. That
      // byte is then the one that decides about the next word, as in "1 2", where the blank moved
      // to position 0 lets the 2 go as well.
      text.erase(i, end - i);
    }
    // Covers the empty text and a text whose tail has just been erased. Past this point i + 1 is
    // below the size, so the read of text[i] in the next statement is in range.
    if (i + 1 >= text.size()) return text;
    afterSeparator = wordSeparator(text[i]);
  }
}

// A word matches only with a blank on both sides, and the two blanks shrink to one. Because the
// search goes on after that blank, it cannot open the next match: " the the cat " loses only the
// first "the" in one pass, and a second pass needs the word listed twice.
std::string stripStopWords(std::string text, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    const std::string pattern = " " + word + " ";
    for (size_t found, pos = 0; (found = text.find(pattern, pos)) != std::string::npos; pos = found + 1) {
      text.replace(found, pattern.size(), 1, ' ');
    }
  }
  return text;
}

}  // namespace reference

// Writes each entry on a line of its own exactly as given. Blanks at its ends are part of the
// entry, and cases such as the stop word "the " depend on them; a line break inside an entry would
// split it in two.
std::string listsFile(const std::vector<std::string>& stopWords, const std::vector<std::string>& punctuation) {
  std::string file = "[start stopWords]\n";
  for (const std::string& word : stopWords) file += word + "\n";
  file += "[stop stopWords]\n[start punctuation]\n";
  for (const std::string& entry : punctuation) file += entry + "\n";
  return file + "[stop punctuation]\n";
}

// The cases fill this by position, so the order of the members matters: {true, false, false, true}
// means punctuation and stop words. It is also the order in which the stage applies the steps.
struct Switches {
  bool punctuation = false, numbers = false, lowerCase = false, stopWords = false;
};

// A stage configured as a run would configure it.
std::unique_ptr<TPreProcDoc> configuredStage(const std::string& listsPath, Switches on,
                                             bool removeMultipleBlanks = false, const std::string& encoding = "") {
  TKeyValueFile store;
  // Without an encoding the key stays unset and the configuration's own default applies.
  if (!encoding.empty()) store.setValue("textEncoding", encoding);
  store.setValue("languageFileName", listsPath);
  if (on.punctuation) store.setValue("removePontuation", "1");
  if (on.numbers) store.setValue("removeNumbers", "1");
  if (on.lowerCase) store.setValue("lowerCase", "1");
  if (on.stopWords) store.setValue("removeStopWords", "1");
  if (removeMultipleBlanks) store.setValue("removeMultipleBlanks", "1");
  // The stage holds a mutex and so can be neither copied nor moved, which is why it is handed out
  // by pointer.
  auto stage = std::make_unique<TPreProcDoc>();
  stage->configure(TConfig(store));
  return stage;
}

// Runs one text through preProcessAll as a set of a single document. The stage belongs to the
// caller, so the indexes built from its lists on the first call serve the later calls too.
std::string preprocessed(TPreProcDoc& stage, const std::string& text) {
  RunContext context({});
  TFiles files;
  files.addFile("a.txt", "in");
  files.document(0)->setText(text);
  EXPECT_EQ(stage.preProcessAll(files), 1);
  return files.document(0)->text();
}

}  // namespace

// Each expected text includes the padding blanks. "Hello, world." ends in two blanks: the full
// stop touches a letter, so it is replaced by a blank instead of erased, and the trailing padding
// follows it.
TEST(PreProcessAll, NormalisesThePaddedTextStepByStep) {
  struct Case {
    const char* name;
    Switches on;
    std::vector<std::string> stopWords, punctuation;
    std::string text, want;
  };
  const Switches none, punct{true}, numbers{false, true}, lower{false, false, true},
      stops{false, false, false, true}, all{true, true, true, true};
  // The case with all steps runs as follows: punctuation gives " The 3 cats  A dog  42 ", numbers
  // " The  cats  A dog   ", lower-casing " the  cats  a dog   ", and removing "the" and "a" leaves
  // "  cats  dog   ". The stop words match only because lower-casing ran before them, and 42
  // leaves its surrounding blanks behind.
  const Case cases[] = {
      {"every switch off only pads", none, {"ab"}, {"b"}, "ab", " ab "},
      {"punctuation touching words", punct, {}, {",", "."}, "Hello, world.", " Hello  world  "},
      {"punctuation alone goes with one blank", punct, {}, {",", "."}, "a , b", " a b "},
      {"multi-byte entry", punct, {}, {"..."}, "wait... what ... now", " wait  what now "},
      {"numbers starting words", numbers, {}, {}, "In 2023 the 3rd A4 sheet", " In  the rd A4 sheet "},
      {"digits at the text start", numbers, {}, {}, "12abc", " abc "},
      {"tab and line break start words, cr does not", numbers, {}, {}, "a\t1b\n22c\r3d", " a\tb\nc\r3d "},
      {"only ascii capitals lowered", lower, {}, {}, "\xC0" "B\xDE" "Z@[", " \xC0" "b\xDE" "z@[ "},
      {"of two equal stop words only the first goes", stops, {"the"}, {}, "the the cat", " the cat "},
      {"stop words are case-sensitive", stops, {"the"}, {}, "The cat", " The cat "},
      {"successive different stop words", stops, {"a", "the"}, {}, "a the b", " b "},
      {"stop word before a line break stays", stops, {"the"}, {}, "cat the\nend", " cat the\nend "},
      {"stop word with trailing blank needs two blanks", stops, {"the "}, {}, "the cat the  dog",
       " the cat dog "},
      {"numbers after punctuation", {true, true}, {}, {","}, "x,12y", " x y "},
      {"stop words after lower-casing", {false, false, true, true}, {"the"}, {}, "THE Cat", " cat "},
      {"stop words after punctuation", {true, false, false, true}, {"the"}, {","}, "the, cat", "  cat "},
      {"all steps", all, {"the", "a"}, {",", "."}, "The 3 cats, A dog. 42", "  cats  dog   "},
      {"binary bytes pass through", all, {"the"}, {","}, "x\0,\xff the 1\x80"s, " x\0 \xff \x80 "s},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes over the same lists file. That works because configure has loaded the
    // lists before the next case begins.
    auto stage = configuredStage(dir.write("lists.txt", listsFile(c.stopWords, c.punctuation)), c.on);
    EXPECT_EQ(preprocessed(*stage, c.text), c.want);
  }
}

// With the lists empty, the two steps switched on find nothing to remove, yet the text still gets
// its padding blanks.
TEST(PreProcessAll, MissingListsLeaveWordsAndPunctuation) {
  TempDir dir;
  auto stage = configuredStage(dir.file("missing.txt"), {true, false, false, true});
  EXPECT_EQ(preprocessed(*stage, "the cat, the dog"), " the cat, the dog ");
}

// TPreProcDoc::configure does not copy this switch, so double blanks, tabs and line ends come
// through untouched and only the padding is added.
TEST(PreProcessAll, RemoveMultipleBlanksChangesNothing) {
  TempDir dir;
  auto stage = configuredStage(dir.write("lists.txt", listsFile({}, {})), {}, true);
  EXPECT_EQ(preprocessed(*stage, "a  b\t\tc\r\n"), " a  b\t\tc\r\n ");
}

TEST(PreProcessAll, LogsEachStepSwitchedOnPerDocumentInOrder) {
  struct Case {
    const char* name;
    bool showLog, showWarning;
    Switches on;
    std::vector<std::string> documents;
    std::vector<std::string> want;  // "@a" / "@b" stand for the documents' paths
  };
  // An entry is written for every step switched on, whether or not it changed the text: document
  // "x" has nothing to remove and still gets all four. For each document the order is punctuation,
  // numbers, lower-casing, stop words. The start entry names no path but still ends in a blank.
  const Case cases[] = {
      {"every step, every document", true, false, {true, true, true, true}, {"The cat, 3 dogs", "x"},
       {"log_start_preProc ", "log_punctuation_removed @a", "log_numbers_removed @a", "log_lowercase_executed @a",
        "log_stopWord_removed @a", "log_punctuation_removed @b", "log_numbers_removed @b",
        "log_lowercase_executed @b", "log_stopWord_removed @b"}},
      {"only the steps switched on", true, true, {false, true, false, false}, {"1"},
       {"log_start_preProc ", "log_numbers_removed @a"}},
      {"silent without the log switch", false, true, {true, true, true, true}, {"a"}, {}},
      {"an empty set gives only the start", true, false, {true, true, true, true}, {}, {"log_start_preProc "}},
  };
  TempDir dir;
  const std::string lists = dir.write("lists.txt", listsFile({"the"}, {","}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = RunContext::withSwitches(c.showLog, c.showWarning);
    auto stage = configuredStage(lists, c.on);
    TFiles files;
    for (size_t i = 0; i < c.documents.size(); ++i) {
      files.addFile(std::string(1, char('a' + i)) + ".txt", "in");
      files.document(static_cast<int>(i))->setText(c.documents[i]);
    }
    EXPECT_EQ(stage->preProcessAll(files), files.size());
    std::vector<std::string> want;
    // Taken by value, since the placeholder is replaced in the copy and the case table is const.
    for (std::string text : c.want) {
      const size_t at = text.find('@');
      // "@b" becomes the path that joinPath makes of "in" and "b.txt", matching the names given to
      // addFile above.
      if (at != std::string::npos) text.replace(at, 2, joinPath("in", text.substr(at + 1, 1) + ".txt"));
      want.push_back("1 " + text);
    }
    EXPECT_EQ(context->entries(), want);
  }
}

namespace {

// Joins between 0 and maxPieces pieces, so the empty text turns up too. A piece listed twice in
// pieces is drawn twice as often. The list must not be empty, as its size is the divisor.
std::string randomText(std::mt19937& random, const std::vector<std::string>& pieces, size_t maxPieces) {
  std::string text;
  const size_t count = random() % (maxPieces + 1);
  for (size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
  return text;
}

// One to three entries, drawn with repetition, so a list can hold the same entry twice; for stop
// words that means a second pass for the same word.
std::vector<std::string> randomList(std::mt19937& random, const std::vector<std::string>& pool) {
  std::vector<std::string> list;
  const size_t count = 1 + random() % 3;
  for (size_t i = 0; i < count; ++i) list.push_back(pool[random() % pool.size()]);
  return list;
}

// The blank stands here twice, so that marks and words with blanks around them, the cases where
// the steps differ most, come up often.
const std::vector<std::string> kPieces = {"a", "b", " ", " ", ",", ".", "1", "2", "\n", "\t", "\r", "A"};

}  // namespace

// Small alphabets make every overlap, adjacency and resumption case occur many times over.
TEST(PreProcSteps, OnePassStepsMatchTheInPlaceAlgorithm) {
  const std::vector<std::string> punctuationPool = {",", ".", ",.", "..", ". ", " ,", " ", "a", ",a,", "1"};
  // "a b", "a " and " a" hold a blank and send the whole list through the word-by-word passes. A
  // list drawn without them takes the segment-wise removal, so both branches of stripStopWords get
  // compared with the reference.
  const std::vector<std::string> stopWordPool = {"a", "b", "a b", "a ", " a", "ab", ",", "1", "a\ta"};
  // A fixed seed with plain remainders instead of a library distribution draws the same lists and
  // texts on each run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  TempDir dir;
  for (int round = 0; round < 400; ++round) {
    const std::vector<std::string> stopWords = randomList(random, stopWordPool);
    const std::vector<std::string> punctuation = randomList(random, punctuationPool);
    // The stage is never configured: the strip functions called below do not look at the switches,
    // only at the lists.
    TPreProcDoc stage;
    ASSERT_TRUE(stage.getLists().load(dir.write("lists.txt", listsFile(stopWords, punctuation))));
    for (int i = 0; i < 50; ++i) {
      // The text is deliberately not padded here. Marks and words then also stand at the very
      // start and end, where a neighbouring blank is missing.
      const std::string text = randomText(random, kPieces, 24);
      SCOPED_TRACE(testing::PrintToString(text) + " punctuation " + testing::PrintToString(punctuation) +
                   " stop words " + testing::PrintToString(stopWords));
      std::string got = text;
      stage.stripPunctuation(got);
      ASSERT_EQ(got, reference::stripPunctuation(text, punctuation));
      got = text;
      stage.stripStopWords(got);
      ASSERT_EQ(got, reference::stripStopWords(text, stopWords));
      got = text;
      stage.stripNumbers(got);
      ASSERT_EQ(got, reference::stripNumbers(text));
    }
  }
}

TEST(PreProcSteps, ResumptionRulesOfTheSearch) {
  struct Case { const char* name; std::vector<std::string> punctuation; std::string text, want; };
  // For "a,, b" the first comma touches the a and becomes a blank, giving "a , b"; the second now
  // has a blank on both sides and goes with the one after it, giving "a b". For "..." with the
  // entry "..", the first two dots become a blank and the third has no partner left.
  const Case cases[] = {
      // After ". " is erased the second "." moves into its place and is passed over.
      {"byte after an erased blank is not searched", {"."}, " . . . ", " . "},
      {"blank before checked in the changed text", {","}, "a,, b", "a b"},
      {"occurrence at the very start is replaced", {","}, ", a", "  a"},
      {"occurrence at the very end is replaced", {","}, "a ,", "a  "},
      {"overlapping occurrences", {".."}, "...", " ."},
      {"entries in list order", {".", ".."}, "a..b", "a  b"},
      {"blank as an entry", {" "}, "a  b", "a  b"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPreProcDoc stage;
    ASSERT_TRUE(stage.getLists().load(dir.write("lists.txt", listsFile({}, c.punctuation))));
    std::string text = c.text;
    stage.stripPunctuation(text);
    EXPECT_EQ(text, c.want);
    // The table's expectation is checked against the reference as well, so the hand-written
    // results and the yardstick confirm each other.
    EXPECT_EQ(text, reference::stripPunctuation(c.text, c.punctuation));
  }
}

// Megabytes with a match every few bytes: the result must still be exact (the in-place
// algorithm would move the whole tail for each of the hundreds of thousands of matches).
TEST(PreProcSteps, LargeTextWithManyMatches) {
  TempDir dir;
  auto stage = configuredStage(dir.write("lists.txt", listsFile({"the"}, {",", "."})), {true, true, true, true});
  const std::string unit = "Ab, the 12 x . 3c ";
  // Punctuation turns the unit into "Ab  the 12 x 3c ", numbers into "Ab  the  x c ", and
  // lower-casing and the stop word into "ab   x c ". Of the three blanks one was the comma, one
  // replaces " the ", and one followed the 12.
  const std::string unitWant = "ab   x c ";
  auto repeat = [](const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  // The expected pattern, checked on a few units against the in-place algorithm.
  std::string small = " " + repeat(unit, 3) + " ";
  small = reference::stripPunctuation(small, {",", "."});
  small = reference::stripNumbers(small);
  // The reference has no lower-casing of its own, so the stage's is used.
  stage->lowerText(small);
  small = reference::stripStopWords(small, {"the"});
  ASSERT_EQ(small, " " + repeat(unitWant, 3) + " ");

  // The unit has 18 bytes, so the text is 4.5 MB, above the 1 MiB limit up to which preProcessAll
  // works in a thread's buffer. This is the test that takes the branch rewriting a text where it
  // lies; the quadratic reference is run on three units only.
  const size_t units = 250000;
  EXPECT_EQ(preprocessed(*stage, repeat(unit, units)), " " + repeat(unitWant, units) + " ");
}

// Long lists of blank-free words, repeated and overlapping words among them, so that one word's
// removal makes the next word's occurrence: the one-pass removal against the list's passes.
TEST(PreProcSteps, OnePassStopWordsMatchTheListsPasses) {
  // No word holds a blank, so every list goes through the segment-wise removal. Tabs and commas
  // may stand inside a word, because only blanks delimit segments.
  const std::vector<std::string> words = {"a", "b", "ab", "ba", "a,", "A", "\ta", "1", "a\tb"};
  const std::vector<std::string> pieces = {"a", "b", " ", " ", " ", "a ", "b ", ",", "\t", "\r", "A", "1"};
  std::mt19937 random(20261215);
  TempDir dir;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> stopWords;
    // Every third round draws up to 40 words, the others up to 6. With nine distinct words, a list
    // longer than nine must repeat some, which gives one word several removal passes.
    const size_t length = 1 + random() % (round % 3 == 0 ? 40 : 6);
    for (size_t i = 0; i < length; ++i) stopWords.push_back(words[random() % words.size()]);
    TPreProcDoc stage;
    ASSERT_TRUE(stage.getLists().load(dir.write("lists.txt", listsFile(stopWords, {}))));
    for (int i = 0; i < 40; ++i) {
      const std::string text = randomText(random, pieces, 30);
      SCOPED_TRACE(testing::PrintToString(text) + " stop words " + testing::PrintToString(stopWords));
      std::string got = text;
      stage.stripStopWords(got);
      ASSERT_EQ(got, reference::stripStopWords(text, stopWords));
    }
  }
  struct Case { std::vector<std::string> stopWords; std::string text, want; };
  // With "a" listed twice, " a a a a " goes like this: the first pass takes the first and third a,
  // the second pass takes the second, and the fourth stays because the a before it went in each
  // pass. The removal works this out in one walk by keeping a stack of the passes of the segments
  // already removed.
  const Case cases[] = {
      {{"a"}, " a a a a ", " a a "},
      {{"a", "a"}, " a a a a ", " a "},  // each pass takes every other one
      {{"a", "b"}, " a b a b ", " b "},
      {{"b", "a"}, " a b a b ", " a "},
      {{"b", "a", "b"}, " a b a b ", " a "},
  };
  for (const Case& c : cases) {
    TPreProcDoc stage;
    ASSERT_TRUE(stage.getLists().load(dir.write("lists.txt", listsFile(c.stopWords, {}))));
    std::string text = c.text;
    stage.stripStopWords(text);
    EXPECT_EQ(text, c.want) << testing::PrintToString(c.stopWords);
    EXPECT_EQ(text, reference::stripStopWords(c.text, c.stopWords));
  }
}

// normalise gives preProcessAll's text, and each result byte's origin: non-blank bytes are their
// original byte (up to lower-casing) and origins never go back.
TEST(PreProcDoc, NormaliseTracesEveryByteToItsOrigin) {
  const std::vector<std::string> punctuationPool = {",", ".", ",.", ". ", " ,", "a", "1"};
  const std::vector<std::string> stopWordPool = {"a", "b", "ab", "a b", "1"};
  const std::vector<std::string> pieces = {"a", "b", "B", " ", " ", ",", ".", "1", "\n", "\t", "A"};
  std::mt19937 random(7);
  TempDir dir;
  for (int round = 0; round < 200; ++round) {
    // Stop-word removal is on in about three rounds of four, the other steps in about half.
    const Switches on{random() % 2 == 0, random() % 2 == 0, random() % 2 == 0, random() % 4 != 0};
    const std::string lists =
        dir.write("lists.txt", listsFile(randomList(random, stopWordPool), randomList(random, punctuationPool)));
    auto stage = configuredStage(lists, on);
    for (int i = 0; i < 20; ++i) {
      const std::string original = randomText(random, pieces, 30);
      SCOPED_TRACE(testing::PrintToString(original));
      std::vector<uint32_t> origins;
      const std::string result = stage->normalise(original, &origins);
      // Calling without origins runs the other instantiation of the one-pass template, which must
      // give the same text.
      ASSERT_EQ(result, stage->normalise(original, nullptr));
      if (!original.empty()) {
        ASSERT_EQ(result, preprocessed(*stage, original));
      }
      ASSERT_EQ(origins.size(), result.size());
      ASSERT_FALSE(result.empty());
      // No step erases the first byte: going together with a blank requires a blank before the
      // occurrence, and an occurrence at the start is replaced by a blank that takes its first
      // byte's origin, 0.
      EXPECT_EQ(origins.front(), 0u);
      for (size_t k = 0; k < result.size(); ++k) {
        if (k > 0) {
          // Neighbours may share an origin: the leading padding blank and the first byte of the
          // original both have 0.
          ASSERT_LE(origins[k - 1], origins[k]) << k;
        }
        // A blank may stand for a removed mark, or be the trailing padding, whose origin is
        // original.size() and must not be used as an index.
        if (result[k] == ' ') continue;
        ASSERT_LT(origins[k], original.size());
        char want = original[origins[k]];
        if (on.lowerCase && want >= 'A' && want <= 'Z') want = static_cast<char>(want - 'A' + 'a');
        ASSERT_EQ(result[k], want) << k;
      }
    }
  }
}

namespace {

// A stage with the given lists loaded and no switch on, for calling the steps one by one.
struct ListsFixture {
  TempDir dir;
  std::unique_ptr<TPreProcDoc> stage(const std::vector<std::string>& stopWords, const std::vector<std::string>& punctuation) {
    auto loaded = std::make_unique<TPreProcDoc>();
    EXPECT_TRUE(loaded->getLists().load(dir.write("lists.txt", listsFile(stopWords, punctuation))));
    return loaded;
  }
};

// Origins for a text without padding, where every byte starts out as its own origin.
std::vector<uint32_t> identityOrigins(size_t size) {
  std::vector<uint32_t> origins(size);
  for (size_t i = 0; i < size; ++i) origins[i] = static_cast<uint32_t>(i);
  return origins;
}

// Punctuation removed run by run and entry by entry, text and origins both.
void expectRunsMatchEntries(const TPreProcDoc& stage, const std::string& text) {
  std::string byRuns = text;
  std::vector<uint32_t> runOrigins = identityOrigins(text.size());
  stage.stripPunctuation(byRuns, &runOrigins);
  std::string byEntries = text;
  std::vector<uint32_t> entryOrigins = identityOrigins(text.size());
  stage.stripPunctuationPerEntry(byEntries, &entryOrigins);
  // A failed ASSERT leaves only this helper, not the test that called it, which goes on with its
  // next text.
  ASSERT_EQ(byRuns, byEntries);
  ASSERT_EQ(runOrigins, entryOrigins);
  // The run without origins is a separate instantiation, so its text is compared too.
  std::string withoutOrigins = text;
  stage.stripPunctuation(withoutOrigins);
  ASSERT_EQ(withoutOrigins, byEntries);
}

}  // namespace

TEST(PunctuationRuns, TrickyCasesMatchTheEntriesOneByOne) {
  struct Case {
    const char* name;
    std::vector<std::string> punctuation;
    std::string text, want;
  };
  // With "-" before ". .", the text "a .-. b" first becomes "a . . b" and then "a b"; in the other
  // order ". ." is looked for before it exists, and "a . . b" stays. In the run of 40 dashes, 39
  // become blanks and the last goes with the blank after it, which leaves 40 blanks counting the
  // one before the run.
  const Case cases[] = {
      {"empty text", {",", "."}, "", ""},
      {"no entry at all", {}, "a, b", "a, b"},
      {"only blanks", {","}, "   ", "   "},
      {"multi-byte entries", {"\xE2\x80\x94", "\xE2\x80\x9C", "\xE2\x80\x9D"},
       " \xE2\x80\x9Cyes\xE2\x80\x9D \xE2\x80\x94 no ", "  yes  no "},
      {"a multi-byte entry's bytes inside other characters stay", {"\xE2\x80\x94"}, "a\xE2\x82\xAC" "b\xE2\x80", "a\xE2\x82\xAC" "b\xE2\x80"},
      {"an entry that a removal creates", {"-", ". ."}, "a .-. b", "a b"},
      {"an entry that a removal creates, in the other order", {". .", "-"}, "a .-. b", "a . . b"},
      {"overlapping entries", {"..", "."}, "x... y", "x y"},
      {"an entry inside a longer one", {".", "..."}, "wait... now", "wait  now"},
      {"digits after punctuation stay for the number step", {","}, "x,12 ,3", "x 12  3"},
      {"a blank entry", {" ", ","}, "a ,  b", "a  b"},
      {"an entry of blanks and punctuation", {" - "}, "a - b -- c", "a b -- c"},
      {"a run longer than those kept", {"-"}, "a " + std::string(40, '-') + " b", "a" + std::string(40, ' ') + "b"},
      {"entries holding letters and digits", {"'s", "1."}, "it's 1. cat's", "it  cat "},
      {"tabs and line breaks are word bytes", {","}, "a,\n, b\t,", "a \n  b\t "},
  };
  ListsFixture lists;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stage = lists.stage({}, c.punctuation);
    std::string text = c.text;
    stage->stripPunctuation(text);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(text, reference::stripPunctuation(c.text, c.punctuation));
    expectRunsMatchEntries(*stage, c.text);
  }
}

// Entries and texts from a small alphabet with multi-byte characters, blanks and digits, so that
// every overlap, creation and adjacency of entries occurs many times over.
TEST(PunctuationRuns, RandomListsAndTextsMatchTheEntriesOneByOne) {
  // One entry is the first two bytes of the three-byte entry before it, so depending on the list
  // order an entry can cut into a longer one.
  const std::vector<std::string> entryPool = {",", ".", "..", ". ", " .", " ", ",.,", "\xE2\x80\x94", "\xE2\x80", "-",
                                              "--", "a", "1", "\xC3\xA9", ". ."};
  const std::vector<std::string> pieces = {"a", "b", " ", " ", " ", ",", ".", ".", "-", "1", "\n", "\t",
                                           "\xE2\x80\x94", "\xE2\x82\xAC", "\xC3\xA9", "\xC3"};
  std::mt19937 random(20261216);
  ListsFixture lists;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> punctuation;
    const size_t count = 1 + random() % 6;
    for (size_t i = 0; i < count; ++i) punctuation.push_back(entryPool[random() % entryPool.size()]);
    auto stage = lists.stage({}, punctuation);
    for (int i = 0; i < 40; ++i) {
      const std::string text = randomText(random, pieces, 40);
      SCOPED_TRACE(testing::PrintToString(text) + " punctuation " + testing::PrintToString(punctuation));
      expectRunsMatchEntries(*stage, text);
      // The entry-by-entry passes share code with the stage, so the result is also held against
      // the independent reference.
      std::string got = text;
      stage->stripPunctuation(got);
      ASSERT_EQ(got, reference::stripPunctuation(text, punctuation));
    }
  }
}

// normalise runs the steps switched on as one pass: the same text and origins as the steps called
// one after the other, punctuation entry by entry.
TEST(PreProcDoc, OnePassGivesTheStepsOneAfterTheOther) {
  const std::vector<std::string> punctuationPool = {",", ".", "..", ". ", " ", "\xE2\x80\x94", "1", "a,"};
  const std::vector<std::string> stopWordPool = {"a", "b", "ab", "1", "a b", "\xE2\x80\x94", "B"};
  const std::vector<std::string> pieces = {"a", "b", "B", " ", " ", ",", ".", "1", "22", "\n", "\t", "\r", "A",
                                           "\xE2\x80\x94"};
  std::mt19937 random(31);
  TempDir dir;
  for (int round = 0; round < 300; ++round) {
    const Switches on{random() % 2 == 0, random() % 2 == 0, random() % 2 == 0, random() % 2 == 0};
    const std::vector<std::string> stopWords = randomList(random, stopWordPool);
    const std::vector<std::string> punctuation = randomList(random, punctuationPool);
    auto stage = configuredStage(dir.write("lists.txt", listsFile(stopWords, punctuation)), on);
    for (int i = 0; i < 30; ++i) {
      const std::string original = randomText(random, pieces, 30);
      SCOPED_TRACE(testing::PrintToString(original) + " punctuation " + testing::PrintToString(punctuation) +
                   " stop words " + testing::PrintToString(stopWords));
      std::vector<uint32_t> origins;
      const std::string onePass = stage->normalise(original, &origins);

      std::string text = " " + original + " ";
      // Rebuilds the starting origins that normalise sets for a padded text: for "ab" they are 0,
      // 0, 1, 2, the last being the size of the original.
      std::vector<uint32_t> stepOrigins = identityOrigins(text.size());
      stepOrigins.front() = 0;
      for (size_t k = 1; k + 1 < text.size(); ++k) stepOrigins[k] = static_cast<uint32_t>(k - 1);
      stepOrigins.back() = static_cast<uint32_t>(original.size());
      // The steps must be called in this order. In "x,12y" the comma has to become a blank first,
      // so that 12 starts a word and goes; with numbers first the 12 would stay.
      if (on.punctuation) stage->stripPunctuationPerEntry(text, &stepOrigins);
      if (on.numbers) stage->stripNumbers(text, &stepOrigins);
      // Lower-casing changes bytes in place and never their number, so it needs no origins.
      if (on.lowerCase) stage->lowerText(text);
      if (on.stopWords) stage->stripStopWords(text, &stepOrigins);
      ASSERT_EQ(onePass, text);
      ASSERT_EQ(origins, stepOrigins);

      // The same steps once more by the reference, which tracks no origins, so only the text is
      // compared.
      std::string literal = " " + original + " ";
      if (on.punctuation) literal = reference::stripPunctuation(literal, punctuation);
      if (on.numbers) literal = reference::stripNumbers(literal);
      if (on.lowerCase) stage->lowerText(literal);
      if (on.stopWords) literal = reference::stripStopWords(literal, stopWords);
      ASSERT_EQ(onePass, literal);
    }
  }
}

TEST(PreProcDoc, DecodedTextsAndTheirListsAreNormalisedAlikeForEveryScript) {
  TempDir dir;
  // The lists as a person types them: capitals, a precomposed letter, a quote mark of its own.
  const std::string lists = dir.write("lists.txt", listsFile({"\xC3\x89T\xC3\x89", "l'", "O\xCC\x82"}, {"\xC2\xA7"}));
  struct Case {
    const char* name;
    Switches on;
    std::string text;
    std::string want;
  };
  // With punctuation removal on, configure puts the stop word "l'" through the same Unicode step
  // as the text, so what is matched is the bare "l" that the text also holds once its apostrophe
  // is blanked.
  const Case cases[] = {
      {"stop words fold and compose as the text does", {false, false, true, true},
       "Un \xC3\xA9te\xCC\x81 \xC3\x94 ETE STRA\xC3\x9F" "E\n", " un ete strasse\n "},
      {"a stop word holding punctuation matches what its words become", {true, false, true, true},
       "l\xE2\x80\x99homme l'ami \xC2\xA7 \xE2\x80\x9Cx\xE2\x80\x9D", " homme ami    x  "},
      {"digits of every script go, symbols stay", {false, true, false, false}, "\xD9\xA3\xD9\xA4 1a $2",
       "  a $ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stage = configuredStage(lists, c.on, false, "utf-8");
    EXPECT_EQ(preprocessed(*stage, c.text), c.want);
    // The pages normalise alike, and trace the result to the author's bytes.
    std::vector<uint32_t> origins;
    EXPECT_EQ(stage->normalise(c.text, &origins), c.want);
    ASSERT_EQ(origins.size(), c.want.size());
    // The Unicode step may change letters and their byte count, so origins are checked for range
    // only. Equality with the size is allowed for the trailing padding blank.
    for (const uint32_t origin : origins) EXPECT_LE(origin, c.text.size());
  }
}

TEST(PreProcDoc, TheListsFileIsReadInTheDocumentsEncoding) {
  TempDir dir;
  // "ÉTÉ" and "§" as a Windows-1252 editor saves them; the documents reach the stage decoded.
  const std::string lists = dir.write("lists.txt", listsFile({"\xC9T\xC9"}, {"\xA7"}));
  auto stage = configuredStage(lists, {true, false, true, true}, false, "windows-1252");
  // Three blanks remain before the x: the mark between two blanks became a third, and the stop
  // word took one blank from each side and left one.
  EXPECT_EQ(preprocessed(*stage, "un \xC3\xA9t\xC3\xA9 \xC2\xA7 x"), " un   x ");
}
