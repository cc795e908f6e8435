// Tests of the shared passages: found on the normalised words, placed on the authors' bytes.
#include "pages/passages.h"

#include <gtest/gtest.h>

#include <set>

#include "numbered.h"
#include "pages/testing.h"

namespace {

using pagestesting::fakeNormalise;
using pagestesting::marked;

TEST(Passages, LandOnTheAuthorsWholeWordsOnBothSidesWithMatchingColours) {
  const std::string one = "Intro words here.\r\nThe Quick brown fox, jumps over. End x y z and the lazy dog.";
  const std::string two = "Other start: the quick Brown fox jumps OVER; then the lazy dog sleeps.";
  TMatchText a, b;
  prepareMatchText(one, fakeNormalise, a);
  prepareMatchText(two, fakeNormalise, b);
  const TPassagePair passages = findPassages(a, one, b, two, 3);
  EXPECT_EQ(marked(one, passages.first), (std::vector<std::string>{"The Quick brown fox, jumps", "the lazy dog."}));
  // "OVER;" keeps its ";" (not removed here), so on both sides the run ends at "jumps".
  EXPECT_EQ(marked(two, passages.second), (std::vector<std::string>{"the quick Brown fox jumps", "the lazy dog"}));
  ASSERT_EQ(passages.second.size(), 2u);
  EXPECT_EQ(passages.first[0].counterpart, 0);
  EXPECT_EQ(passages.first[1].counterpart, 1);
  EXPECT_EQ(passages.second[1].counterpart, 1);
  EXPECT_EQ(passages.second[1].colour, passages.first[1].colour);
  EXPECT_NE(passages.first[0].colour, passages.first[1].colour);
}

TEST(Passages, ShortTextsAndNoSharedWords) {
  TMatchText a, b, c;
  prepareMatchText("alpha beta", fakeNormalise, a);
  prepareMatchText("x alpha beta", fakeNormalise, b);
  prepareMatchText("gamma delta epsilon", fakeNormalise, c);
  // Fewer words than a chunk: the one chunk of all words, as extraction makes it.
  EXPECT_EQ(findPassages(a, "alpha beta", b, "x alpha beta", 3).first.size(), 0u);
  EXPECT_EQ(findPassages(a, "alpha beta", a, "alpha beta", 3).first.size(), 1u);
  EXPECT_TRUE(findPassages(a, "alpha beta", c, "gamma delta epsilon", 2).second.empty());
}

// A passage shorter than the minimum is not marked, on either side.
TEST(Passages, ShorterThanTheMinimumAreNotMarked) {
  const std::string one = "aa bb cc dd ee. xx yy. ff gg hh. zz";
  const std::string two = "aa bb cc dd ee ff gg hh";
  TMatchText a, b;
  prepareMatchText(one, fakeNormalise, a);
  prepareMatchText(two, fakeNormalise, b);
  struct Case { size_t minWords; std::vector<std::string> first, second; };
  const Case cases[] = {
      {1, {"aa bb cc dd ee.", "ff gg hh."}, {"aa bb cc dd ee", "ff gg hh"}},
      {4, {"aa bb cc dd ee."}, {"aa bb cc dd ee"}},
      {6, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minWords);
    TPassageRules rules;
    rules.minWords = c.minWords;
    const TPassagePair passages = findPassages(a, one, b, two, rules);
    EXPECT_EQ(marked(one, passages.first), c.first);
    EXPECT_EQ(marked(two, passages.second), c.second);
    for (size_t k = 0; k < passages.first.size(); ++k) EXPECT_EQ(passages.first[k].counterpart, static_cast<int32_t>(k));
  }
}

// Nine shared passages, the second text holding the last before the first: taken in turn from
// the first side, their colours would repeat side by side on the second.
TEST(Passages, NeighboursGetDifferentColoursAndCounterpartsTheSame) {
  const auto passage = [](int k) {
    const std::string w = numbered("w", k);
    return w + "a " + w + "b " + w + "c " + w + "d ";
  };
  std::string one, two = passage(8);
  for (int k = 0; k < 9; ++k) one += passage(k) + "f" + std::to_string(k) + " ";
  for (int k = 0; k < 8; ++k) two += numbered("g", k) + " " + passage(k);
  TMatchText a, b;
  prepareMatchText(one, fakeNormalise, a);
  prepareMatchText(two, fakeNormalise, b);
  const auto neighboursAlike = [](const std::vector<TPassage>& side) {
    for (size_t k = 1; k < side.size(); ++k) {
      if (side[k].colour % kPassageColours == side[k - 1].colour % kPassageColours) return true;
    }
    return false;
  };
  EXPECT_TRUE(neighboursAlike(findPassages(a, one, b, two, 3).second));
  TPassageRules rules;
  rules.distinctNeighbours = true;
  const TPassagePair passages = findPassages(a, one, b, two, rules);
  ASSERT_EQ(passages.first.size(), 9u);
  ASSERT_EQ(passages.second.size(), 9u);
  EXPECT_FALSE(neighboursAlike(passages.first));
  EXPECT_FALSE(neighboursAlike(passages.second));
  std::set<int32_t> colours;
  for (const TPassage& p : passages.first) {
    ASSERT_GE(p.counterpart, 0);
    EXPECT_EQ(p.colour, passages.second[p.counterpart].colour);
    EXPECT_LT(p.colour, kPassageColours);
    colours.insert(p.colour);
  }
  EXPECT_EQ(colours.size(), static_cast<size_t>(kPassageColours));  // the palette still cycles
}

// Chunks of the class template or common to many documents, given as extraction writes them
// (words joined by single blanks), are never shared wording.
TEST(Passages, LeftOutChunksAreNotMarked) {
  const std::string one = "The quick brown fox, jumps high today.";
  const std::string two = "so the quick brown fox jumps high";
  struct Case { std::vector<std::string> leftOut; std::vector<std::string> first; };
  const Case cases[] = {
      {{}, {"The quick brown fox, jumps high"}},
      {{"quick brown fox", "the quick brown"}, {"brown fox, jumps high"}},
      {{"fox jumps high", "brown fox jumps", "quick brown fox", "the quick brown"}, {}},
      // Only the blank-joined form of a chunk of the same size names it.
      {{"quick  brown fox", "quick brown", "quick brown fox high"}, {"The quick brown fox, jumps high"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftOut.size());
    const TLeftOutChunks leftOut(c.leftOut);
    TMatchText a, b;
    prepareMatchText(one, fakeNormalise, a);
    prepareMatchText(two, fakeNormalise, b);
    indexMatchText(a, 3, &leftOut);
    indexMatchText(b, 3, &leftOut);
    const TPassagePair passages = findPassages(a, one, b, two, 3);
    EXPECT_EQ(marked(one, passages.first), c.first);
    EXPECT_EQ(passages.second.size(), c.first.size());
  }
}

}  // namespace
