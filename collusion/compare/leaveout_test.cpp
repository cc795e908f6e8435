// Leaving out the template's chunks and those common to too many documents before comparing.
#include "compare/leaveout.h"

#include <gtest/gtest.h>

#include "compare/compare.h"
#include "numbered_files.h"
#include "run_context.h"

namespace {

struct TStudySet {
  NumberedFiles set;
  std::vector<TChunkSet> templates;

  // Documents a, b, c, d and a template t: "head" is in the template and in a, b, c; "topic" in
  // a, b, c but no template; "copied" in a and b; "own" only in d; "unused" only in the template.
  TStudySet() {
    set.add("a", {"head", "topic", "copied", "a1"});
    set.add("b", {"head", "topic", "copied", "b1"});
    set.add("c", {"head", "topic", "c1", "c2"});
    set.add("d", {"own", "d1", "d2", "d3"});
    set.add("t", {"head", "unused"});
    set.numbered();
    // Numbered with the documents, then only saying what to leave out.
    templates.push_back(std::move(set.sets.sets.back()));
    set.sets.sets.pop_back();
    set.files.remove(4);
  }
};

TPairResult pairOf(const TComparison& comparison, int first, int second) {
  for (const TPairResult& pair : comparison.pairs) {
    if (pair.first == first && pair.second == second) return pair;
  }
  ADD_FAILURE() << "no pair " << first << "-" << second;
  return TPairResult{};
}

}  // namespace

TEST(LeaveOut, TemplateAndCommonChunksLeaveTheSetsBeforeComparing) {
  struct Case {
    const char* name;
    bool useTemplates;
    int32_t share;
    std::vector<std::string> leftOut;
    int64_t fromTemplates, tooCommon;
    int32_t chunksA, commonAB, commonAC;
  };
  const Case cases[] = {
      {"nothing", false, -1, {}, 0, 0, 4, 3, 2},
      {"template only", true, -1, {"head"}, 1, 0, 3, 2, 1},
      // 3 of 4 documents is more than half; 2 of 4 is not.
      {"share only", false, 5000, {"head", "topic"}, 0, 2, 2, 1, 0},
      {"both, template first", true, 5000, {"head", "topic"}, 1, 1, 2, 1, 0},
      {"share of one keeps all", false, 10000, {}, 0, 0, 4, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStudySet study;
    const std::vector<TChunkSet> none;
    const TLeftOut leftOut =
        findLeftOut(study.set.sets, c.useTemplates ? study.templates : none, c.share >= 10000 ? -1 : c.share);
    EXPECT_EQ(leftOut.chunks, c.leftOut);
    EXPECT_EQ(leftOut.fromTemplates, c.fromTemplates);
    EXPECT_EQ(leftOut.tooCommon, c.tooCommon);
    leaveOut(study.set.sets, leftOut, 2);

    RunContext context({{"collusionMode", "3"}});
    TCompareGrams compare;
    compare.configure(context.environment->config);
    const TComparison comparison = compare.compareAll(study.set.files, study.set.sets);
    const TPairResult ab = pairOf(comparison, 0, 1);
    EXPECT_EQ(ab.chunks1, c.chunksA);
    EXPECT_EQ(ab.common, c.commonAB);
    EXPECT_EQ(pairOf(comparison, 0, 2).common, c.commonAC);
    std::vector<std::string_view> shared;
    sharedChunks(study.set.sets.sets[0], study.set.sets.sets[1], *study.set.dictionary, shared);
    EXPECT_EQ(static_cast<int32_t>(shared.size()), c.commonAB);
    for (const std::string& chunk : c.leftOut) {
      EXPECT_EQ(std::find(shared.begin(), shared.end(), chunk), shared.end()) << chunk;
    }
    // The vocabulary file keeps every chunk.
    EXPECT_EQ(study.set.sets.sets[0].records(*study.set.dictionary).size(), 4u);
  }
}
