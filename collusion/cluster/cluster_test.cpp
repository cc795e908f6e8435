// The cluster's phases run by threads that stand for processes, against the one-process path: a
// study shared out among any number of processes must find what one process finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cluster/numbering.h"
#include "cluster/pairs.h"
#include "cluster/share.h"
#include "compare/compare.h"
#include "compare/leaveout.h"
#include "documents/files.h"
#include "log/log.h"
#include "vocabulary/chunkdictionary.h"
#include "vocabulary/chunksets.h"
#include "vocabulary/vocabulary.h"
#include "numbered.h"
#include "thread_group.h"

namespace {

// One document's chunk occurrences, blank-separated.
using ClusterText = std::string;

std::vector<std::string> clusterChunksOf(const ClusterText& text) {
  std::vector<std::string> chunks;
  std::istringstream in(text);
  for (std::string chunk; in >> chunk;) chunks.push_back(chunk);
  return chunks;
}

// Documents (then templates) numbered in one dictionary, as extraction leaves one process's.
TChunkSets clusterNumbered(const std::vector<ClusterText>& texts) {
  auto dictionary = std::make_shared<TChunkDictionary>();
  std::vector<std::vector<uint32_t>> occurrences;
  for (const ClusterText& text : texts) {
    const std::vector<std::string> chunks = clusterChunksOf(text);
    const std::vector<std::string_view> views(chunks.begin(), chunks.end());
    std::vector<uint64_t> hashes;
    for (const std::string& chunk : chunks) hashes.push_back(TVocabulary::hashOf(chunk));
    std::vector<uint32_t> numbers;
    dictionary->addAll(views, hashes, numbers);
    occurrences.push_back(std::move(numbers));
  }
  return numberedSets(dictionary, occurrences, 1);
}

// The last count sets, taken out of sets.
std::vector<TChunkSet> clusterTakeLast(TChunkSets& sets, size_t count) {
  std::vector<TChunkSet> taken(std::make_move_iterator(sets.sets.end() - static_cast<std::ptrdiff_t>(count)),
                               std::make_move_iterator(sets.sets.end()));
  sets.sets.resize(sets.sets.size() - count);
  return taken;
}

// The study's listing as every process has it: d0, d1, ..., then the templates t0, t1, ...
TFiles clusterListing(size_t documents, size_t templates) {
  TFiles files;
  for (size_t i = 0; i < documents; ++i) files.addFile(numbered("d", static_cast<long long>(i)), "in");
  for (size_t t = 0; t < templates; ++t) {
    const TDocumentNames names(numbered("t", static_cast<long long>(t)), "in");
    files.addDocument(std::make_unique<TDocument>(names, true));
  }
  return files;
}

std::vector<const TDocument*> clusterDocumentsOf(const TFiles& files) {
  std::vector<const TDocument*> documents;
  for (int i = 0; i < files.size(); ++i) {
    if (!files.document(i)->isTemplate()) documents.push_back(files.document(i));
  }
  return documents;
}

// Where "d7" is in the study.
size_t clusterIndexOf(const TDocument& document) { return std::stoul(document.fileName().substr(1)); }

struct ClusterStudy {
  std::string name;
  std::vector<ClusterText> documents;
  std::vector<ClusterText> templates;
  int mode = 3;
  int32_t minSimilarity = 0;
  int32_t maxShare = -1;
  size_t keptPairs = 0;  // what one process keeps, so that the case shows what it says
};

// What process 0 has for the reports.
struct ClusterOutcome {
  std::vector<std::array<int32_t, 6>> pairs;  // first, second, chunks1, chunks2, common, similarity
  int64_t compared = 0;
  // Per document, the chunks it shares with its reported partners, in the order of their numbers.
  std::vector<std::vector<std::string>> shared;
  int64_t templatesRead = 0;
  int64_t fromTemplates = 0;
  int64_t tooCommon = 0;
};

std::vector<std::array<int32_t, 6>> clusterPairsOf(const TComparison& comparison) {
  std::vector<std::array<int32_t, 6>> pairs;
  for (const TPairResult& p : comparison.pairs) {
    pairs.push_back({p.first, p.second, p.chunks1, p.chunks2, p.common, p.similarity});
  }
  return pairs;
}

ClusterOutcome clusterOneProcess(const ClusterStudy& study) {
  std::vector<ClusterText> texts = study.documents;
  texts.insert(texts.end(), study.templates.begin(), study.templates.end());
  TChunkSets sets = clusterNumbered(texts);
  const std::vector<TChunkSet> templates = clusterTakeLast(sets, study.templates.size());
  TLeftOut leftOut;
  if (!templates.empty() || study.maxShare > 0) {
    leftOut = findLeftOut(sets, templates, study.maxShare);
    leaveOut(sets, leftOut, 1);
  }
  TCompareGrams comparing;
  comparing.collusionMode = study.mode;
  comparing.minSimilarity = study.minSimilarity;
  comparing.threadCount = 1;
  const TComparison comparison = comparing.compareAll(clusterListing(study.documents.size(), 0), sets);
  ClusterOutcome outcome;
  outcome.pairs = clusterPairsOf(comparison);
  outcome.compared = comparison.compared;
  std::vector<std::set<std::string>> shared(study.documents.size());
  for (const TPairResult& pair : comparison.pairs) {
    const std::vector<uint32_t>& first = sets.sets[static_cast<size_t>(pair.first)].comparedIds();
    const std::vector<uint32_t>& second = sets.sets[static_cast<size_t>(pair.second)].comparedIds();
    std::vector<uint32_t> common;
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(common));
    for (const uint32_t id : common) {
      shared[static_cast<size_t>(pair.first)].emplace(sets.dictionary->chunk(id));
      shared[static_cast<size_t>(pair.second)].emplace(sets.dictionary->chunk(id));
    }
  }
  for (const std::set<std::string>& chunks : shared) outcome.shared.emplace_back(chunks.begin(), chunks.end());
  outcome.templatesRead = static_cast<int64_t>(templates.size());
  outcome.fromTemplates = leftOut.fromTemplates;
  outcome.tooCommon = leftOut.tooCommon;
  return outcome;
}

// The study shared out among processes threads: each keeps its run of the listing, cuts only
// those documents (and the templates, when it holds them), and the phases do the rest.
ClusterOutcome clusterShared(const ClusterStudy& study, int processes, int64_t passBytes) {
  ClusterOutcome outcome;
  runProcesses(processes, [&](TProcessGroup& group) {
    TFiles files = clusterListing(study.documents.size(), study.templates.size());
    TFiles listing;
    TFiles* const named = group.leads() ? &listing : nullptr;
    TDocumentShare share(group, nullptr);
    share.keep(files, named);
    share.gather(files, named, clusterDocumentsOf(files), "");
    std::vector<ClusterText> texts;
    size_t templatesHere = 0;
    for (int i = 0; i < files.size(); ++i) {
      const TDocument& document = *files.document(i);
      if (document.isTemplate()) {
        texts.push_back(study.templates[clusterIndexOf(document)]);
        ++templatesHere;
      } else {
        texts.push_back(study.documents[clusterIndexOf(document)]);
      }
    }
    TChunkSets sets = clusterNumbered(texts);
    const std::vector<TChunkSet> templates = clusterTakeLast(sets, templatesHere);
    TNumberingRules numbering;
    numbering.documents = share.total();
    numbering.maxShare = study.maxShare;
    numbering.templatesListed = share.templatesListed();
    numbering.passBytes = passBytes;
    TGlobalChunks global = numberGlobally(group, sets, templates, numbering);
    TPairRules rules;
    rules.collusionMode = study.mode;
    rules.minSimilarity = study.minSimilarity;
    rules.passBytes = passBytes;
    const TClusterPairs found = findPairs(group, share, sets, global, rules);
    if (!group.leads()) return;
    outcome.pairs = clusterPairsOf(found.comparison);
    outcome.compared = found.comparison.compared;
    for (const TChunkSet& set : found.shared.sets) {
      std::vector<std::string>& chunks = outcome.shared.emplace_back();
      for (const uint32_t id : set.ids) chunks.emplace_back(found.shared.dictionary->chunk(id));
    }
    outcome.templatesRead = global.templatesRead;
    outcome.fromTemplates = global.fromTemplates;
    outcome.tooCommon = global.tooCommon;
  });
  return outcome;
}

// Documents from a universe of words, seeded, so that many pairs overlap by various amounts.
std::vector<ClusterText> clusterClass(unsigned seed, int documents, int universe) {
  std::mt19937 random(seed);
  std::vector<ClusterText> texts;
  for (int d = 0; d < documents; ++d) {
    ClusterText text;
    const int occurrences = 4 + static_cast<int>(random() % 14);
    for (int k = 0; k < occurrences; ++k) text += numbered(" w", random() % static_cast<unsigned>(universe));
    texts.push_back(text);
  }
  return texts;
}

std::vector<ClusterStudy> clusterStudies() {
  // d0-d1 and d2-d3 share half their chunks, d0, d1 and d2 share a and b (0.2), d4 only a (1/7).
  const std::vector<ClusterText> five = {"a b c d e f a", "a b c d x y", "a b q r s t", "p q r s t u", "a z z"};
  const std::vector<ClusterText> twins = {"m n o", "o n m m", "m n"};
  const std::vector<ClusterText> pupils = clusterClass(5, 11, 24);
  return {
      {"every pair", five, {}, 3, 0, -1, 10},
      {"first document's pairs", five, {}, 2, 0, -1, 4},
      {"minimum keeps two", five, {}, 3, 3000, -1, 2},
      {"minimum keeps the 0.2 pairs too", five, {}, 3, 1500, -1, 4},
      {"minimum keeps one of the first's", five, {}, 2, 3000, -1, 1},
      {"minimum keeps none", five, {}, 3, 9000, -1, 0},
      {"template left out", five, {"b a"}, 3, 0, -1, 10},
      {"template left out, minimum", five, {"a b"}, 3, 3000, -1, 2},
      // d4 is left with nothing to compare; no document holds "absent".
      {"templates take a document's every chunk", five, {"a", "z absent"}, 3, 0, -1, 10},
      {"too common left out", five, {}, 3, 0, 5000, 10},
      {"too common left out, minimum", five, {}, 3, 1500, 4000, 2},
      {"template and too common", five, {"a"}, 2, 1000, 5000, 1},
      {"identical documents at the highest minimum", twins, {}, 3, 10000, -1, 1},
      {"one document", {"a b c"}, {"c"}, 3, 0, -1, 0},
      {"two documents", {"a b c", "b c d"}, {"d"}, 2, 0, -1, 1},
      {"class, every pair", pupils, {}, 3, 0, -1, 55},
      // Pairs of exactly 0.3 print as 0.2999: kept at this minimum, four of them.
      {"class, minimum", pupils, {}, 3, 2999, -1, 16},
      {"class, template and too common", pupils, {"w3 w4 w5"}, 3, 2500, 4000, 7},
  };
}

TEST(ClusterPhases, FindWhatOneProcessFinds) {
  for (const ClusterStudy& study : clusterStudies()) {
    const ClusterOutcome expected = clusterOneProcess(study);
    EXPECT_EQ(expected.pairs.size(), study.keptPairs) << study.name;
    // Each count of processes in one pass and in a few small ones; at two, the most passes there
    // are, most of them empty (a pass of one byte).
    const std::pair<int, int64_t> runs[] = {{1, 0}, {1, 48}, {2, 0}, {2, 48}, {2, 1},
                                            {3, 0}, {3, 48}, {4, 0}, {4, 48}};
    for (const auto& [processes, passBytes] : runs) {
      SCOPED_TRACE(study.name + ", " + std::to_string(processes) + " processes, passes of " +
                   std::to_string(passBytes) + " bytes");
      const ClusterOutcome got = clusterShared(study, processes, passBytes);
      EXPECT_EQ(got.pairs, expected.pairs);
      EXPECT_EQ(got.compared, expected.compared);
      EXPECT_EQ(got.shared, expected.shared);
      EXPECT_EQ(got.templatesRead, expected.templatesRead);
      EXPECT_EQ(got.fromTemplates, expected.fromTemplates);
      EXPECT_EQ(got.tooCommon, expected.tooCommon);
    }
  }
}

// The passes are decided from the process that sends most, with process 0's setting.
TEST(ClusterPhases, PassesFollowTheLargestSenderAndTheLeadersSetting) {
  struct Case {
    std::vector<int64_t> bytes;      // per process
    std::vector<int64_t> passBytes;  // per process
    uint32_t passes;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, 1},
      {{99, 100, 7}, {100, 100, 100}, 2},
      {{99, 99, 7}, {100, 100, 100}, 1},
      {{5, 1000}, {100, 1}, 11},     // process 1's setting does not count
      {{100000, 0}, {1, 1}, 255},
      {{int64_t{16} << 20, 0}, {0, 0}, 2},  // the default pass
  };
  for (const Case& c : cases) {
    const int processes = static_cast<int>(c.bytes.size());
    std::vector<uint32_t> got(c.bytes.size(), 0);
    runProcesses(processes, [&](TProcessGroup& group) {
      const size_t rank = static_cast<size_t>(group.rank());
      got[rank] = passesFor(group, c.bytes[rank], c.passBytes[rank]);
    });
    EXPECT_EQ(got, std::vector<uint32_t>(c.bytes.size(), c.passes)) << c.bytes[0] << " bytes first";
  }
}

TEST(ClusterPhases, BucketByPassGroupsItemsAscendingAndLeavesOutTheUnsent) {
  const std::vector<uint32_t> passOf = {2, 0, 3, 0, 1, 2, 3};  // 3: sent in no pass
  std::vector<uint32_t> items;
  std::vector<size_t> start;
  bucketByPass(static_cast<uint32_t>(passOf.size()), 3, [&](uint32_t i) { return passOf[i]; }, items, start);
  EXPECT_EQ(items, (std::vector<uint32_t>{1, 3, 4, 0, 5}));
  EXPECT_EQ(start, (std::vector<size_t>{0, 2, 3, 5}));
}

// Which process holds which of the study's documents, after a phase removed some.
TEST(ClusterShare, UnevenSharesAndRemovedDocuments) {
  struct Case {
    size_t documents;
    size_t templates;
    int processes;
    std::set<size_t> removed;         // by place in the listing
    std::vector<int32_t> firsts;      // each process's first document, then the study's count
    std::vector<int> ranks;           // rankOf each document left
    std::vector<std::string> listed;  // process 0's listing afterwards
  };
  const Case cases[] = {
      {5, 0, 3, {}, {0, 1, 3, 5}, {0, 1, 1, 2, 2}, {"d0", "d1", "d2", "d3", "d4"}},
      {5, 0, 3, {1, 4}, {0, 1, 2, 3}, {0, 1, 2}, {"d0", "d2", "d3"}},
      {2, 1, 4, {}, {0, 0, 1, 1, 2}, {1, 3}, {"d0", "d1"}},
      {4, 2, 2, {0, 1}, {0, 0, 2}, {1, 1}, {"d2", "d3"}},
      {3, 0, 1, {0}, {0, 2}, {0, 0}, {"d1", "d2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.documents) + " documents, " + std::to_string(c.processes) + " processes");
    runProcesses(c.processes, [&](TProcessGroup& group) {
      TFiles files = clusterListing(c.documents, c.templates);
      TFiles listing;
      TFiles* const named = group.leads() ? &listing : nullptr;
      TDocumentShare share(group, nullptr);
      share.keep(files, named);
      const std::vector<const TDocument*> before = clusterDocumentsOf(files);
      for (int i = files.size(); i-- > 0;) {
        if (!files.document(i)->isTemplate() && c.removed.count(clusterIndexOf(*files.document(i)))) files.remove(i);
      }
      const TDocumentShare::TLeft left = share.gather(files, named, before, "");
      const size_t rank = static_cast<size_t>(group.rank());
      EXPECT_EQ(share.first(), c.firsts[rank]) << "process " << rank;
      EXPECT_EQ(share.total(), c.firsts.back());
      EXPECT_EQ(left.documents, c.firsts.back());
      EXPECT_EQ(left.templates, static_cast<int32_t>(c.templates));
      EXPECT_EQ(share.templatesListed(), c.templates > 0);
      std::vector<int> ranks;
      for (int32_t d = 0; d < share.total(); ++d) ranks.push_back(share.rankOf(d));
      EXPECT_EQ(ranks, c.ranks);
      if (!group.leads()) return;
      std::vector<std::string> names;
      for (int i = 0; i < listing.size(); ++i) names.push_back(listing.document(i)->fileName());
      EXPECT_EQ(names, c.listed);
    });
  }
}

TEST(ClusterShare, ListingOtherwiseThanProcessZeroFails) {
  try {
    runProcesses(3, [](TProcessGroup& group) {
      TFiles files = clusterListing(group.rank() == 2 ? 4 : 5, 0);
      TDocumentShare share(group, nullptr);
      share.keep(files, nullptr);
      share.gather(files, nullptr, clusterDocumentsOf(files), "");
    });
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "it lists 4 documents, rank 0 5");
  }
}

// Runs step on one process after another. A log stamps its entries through localtime, whose
// buffer is the program's: processes that are threads of one program take turns at their logs.
void clusterInTurn(TProcessGroup& group, const std::function<void()>& step) {
  for (int rank = 0; rank < group.size(); ++rank) {
    if (group.rank() == rank) step();
    group.broadcast(0);  // every member of a thread group waits for all
  }
}

// Each phase's entries reach process 0 after its own, in the processes' order; another process's
// opening entry and what it logged before keeping its share stay its own.
TEST(ClusterShare, LogEntriesReachProcessZeroInOrder) {
  std::vector<std::string> got;
  runProcesses(3, [&](TProcessGroup& group) {
    const std::string rank = std::to_string(group.rank());
    TLog log;
    clusterInTurn(group, [&] { log.info("listed " + rank); });
    TFiles files = clusterListing(6, 0);
    TDocumentShare share(group, &log);
    share.keep(files, nullptr);
    clusterInTurn(group, [&] {
      log.info("opening");
      log.warning("read " + rank);
      log.info("opening");
    });
    share.gather(files, nullptr, clusterDocumentsOf(files), "opening");
    clusterInTurn(group, [&] { log.error("cut " + rank); });
    share.gather(files, nullptr, clusterDocumentsOf(files), "");
    if (!group.leads()) return;
    for (const TLogEntry& entry : log.getEntries()) got.push_back(std::to_string(entry.level) + " " + entry.text);
  });
  EXPECT_EQ(got, (std::vector<std::string>{"1 listed 0", "1 opening", "3 read 0", "1 opening", "3 read 1", "1 opening",
                                           "3 read 2", "1 opening", "2 cut 0", "2 cut 1", "2 cut 2"}));
}

TEST(ClusterShare, VocabulariesReachProcessZeroInTheStudysOrder) {
  const std::vector<int> counts = {2, 0, 3, 1};
  std::vector<std::string> saved;
  runProcesses(static_cast<int>(counts.size()), [&](TProcessGroup& group) {
    const int rank = group.rank();
    std::vector<std::string> chunks;
    for (int d = 0; d < counts[static_cast<size_t>(rank)]; ++d) chunks.push_back(numbered("p", rank * 10 + d));
    const auto records = [&](int d) { return TChunkRecords{{chunks[static_cast<size_t>(d)], d + 1}}; };
    if (!group.leads()) {
      sendVocabularies(group, counts[static_cast<size_t>(rank)], records);
      return;
    }
    receiveVocabularies(group, counts[0], records, [&](const TChunkRecords& list) {
      for (const auto& [chunk, count] : list) saved.push_back(std::string(chunk) + "x" + std::to_string(count));
    });
  });
  EXPECT_EQ(saved, (std::vector<std::string>{"p0x1", "p1x2", "p20x1", "p21x2", "p22x3", "p30x1"}));
}

}  // namespace
