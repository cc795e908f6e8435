// Candidate pairs at the chunks' owners, verified on the first document's process, gathered on
// process 0.
#include "cluster/pairs.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "cluster/join.h"
#include "cluster/wire.h"

namespace {

class TPairFinder {
 public:
  TPairFinder(TProcessGroup& group, const TDocumentShare& share, const TChunkSets& sets, TGlobalChunks& global,
              const TPairRules& rules)
      : group(group), share(share), sets(sets), global(global), rules(rules) {}

  // With a minimum, per local document, its partners to verify, ascending: those sharing a chunk of
  // its prefix, found on the chunk's process, in passes as the numbering goes. Without, none
  // (forEachPartner makes them).
  std::vector<std::vector<int32_t>> candidates();
  // The sets of the other processes' partners, one copy each.
  void fetchSets(const std::vector<std::vector<int32_t>>& partners);
  // Each candidate pair compared exactly; the kept ones, with their shared chunks, as process 0
  // reads them.
  std::string verify(const std::vector<std::vector<int32_t>>& partners);

 private:
  // The prefixes of the local documents: their rarest chunks, ties by number, which is the same
  // order on every process; document d's are prefixes[start[d]] .. prefixes[start[d + 1] - 1].
  void takePrefixes(std::vector<uint32_t>& prefixes, std::vector<size_t>& start) const;
  // visit(j) for each partner of local document d, ascending: those found (with a minimum), or
  // every one the mode pairs it with, which are not held as a list since they are most pairs.
  template <typename Visit>
  void forEachPartner(const std::vector<std::vector<int32_t>>& found, size_t d, Visit visit) const {
    if (rules.minSimilarity > 0) {
      for (const int32_t j : found[d]) visit(j);
      return;
    }
    const int32_t i = share.first() + static_cast<int32_t>(d);
    if (rules.collusionMode == 2 && i != 0) return;
    for (int32_t j = i + 1; j < share.total(); ++j) visit(j);
  }

  TProcessGroup& group;
  const TDocumentShare& share;
  const TChunkSets& sets;
  TGlobalChunks& global;
  const TPairRules& rules;
  // Other processes' documents' sets, fetched for verifying.
  std::unordered_map<int32_t, std::vector<uint64_t>> fetched;
};

struct TPosting {
  uint64_t chunk;
  int32_t document;
  int32_t size;
};

void TPairFinder::takePrefixes(std::vector<uint32_t>& prefixes, std::vector<size_t>& start) const {
  start.assign(1, 0);
  std::vector<uint32_t> order;
  const std::vector<uint32_t>& holders = global.holders;
  const std::vector<uint64_t>& globalOf = global.globalOf;
  for (const TChunkSet& set : sets.sets) {
    const std::vector<uint32_t>& ids = set.comparedIds();
    order.assign(ids.begin(), ids.end());
    const auto rarer = [&](uint32_t a, uint32_t b) {
      return holders[a] != holders[b] ? holders[a] < holders[b] : globalOf[a] < globalOf[b];
    };
    const size_t length = static_cast<size_t>(prefixLength(static_cast<int64_t>(ids.size()), rules.minSimilarity));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(length), order.end(), rarer);
    prefixes.insert(prefixes.end(), order.begin(), order.begin() + static_cast<std::ptrdiff_t>(length));
    start.push_back(prefixes.size());
  }
}

// The postings of a pass, received, in chunk and document order.
std::vector<TPosting> postingsOf(std::vector<std::string>& incoming) {
  std::vector<TPosting> postings;
  size_t received = 0;
  for (const std::string& bytes : incoming) received += bytes.size() / sizeof(TPosting);
  postings.reserve(received);
  for (std::string& bytes : incoming) {
    TWireReader in(bytes);
    while (!in.done()) {
      TPosting posting{};
      posting.chunk = in.get<uint64_t>();
      posting.document = in.get<int32_t>();
      posting.size = in.get<int32_t>();
      postings.push_back(posting);
    }
    std::string().swap(bytes);
  }
  std::sort(postings.begin(), postings.end(), [](const TPosting& a, const TPosting& b) {
    return a.chunk != b.chunk ? a.chunk < b.chunk : a.document < b.document;
  });
  return postings;
}

std::vector<std::vector<int32_t>> TPairFinder::candidates() {
  std::vector<std::vector<int32_t>> partners(sets.sets.size());
  if (rules.minSimilarity <= 0) return partners;
  std::vector<uint32_t> prefixes;
  std::vector<size_t> prefixStart;
  takePrefixes(prefixes, prefixStart);
  if (prefixes.size() >= UINT32_MAX) throw std::runtime_error("its documents' prefixes hold too many chunks");
  const uint32_t passes =
      passesFor(group, static_cast<int64_t>(prefixes.size() * sizeof(TPosting)), rules.passBytes);
  // The prefixes' places by pass: a chunk's pass follows its owner's numbers.
  std::vector<uint32_t> byPass;
  std::vector<size_t> passStart;
  const uint64_t ranks = static_cast<uint64_t>(group.size());
  bucketByPass(
      static_cast<uint32_t>(prefixes.size()), passes,
      [&](uint32_t k) { return static_cast<uint32_t>(global.globalOf[prefixes[k]] / ranks % passes); }, byPass,
      passStart);
  std::vector<TSizedDocument> holding;
  std::vector<int32_t> pairs;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    std::vector<std::string> outgoing(static_cast<size_t>(ranks));
    size_t d = 0;
    for (size_t place = passStart[pass]; place < passStart[pass + 1]; ++place) {
      const uint32_t k = byPass[place];
      while (prefixStart[d + 1] <= k) ++d;  // places ascend within a pass
      const uint64_t number = global.globalOf[prefixes[k]];
      TWireWriter out(outgoing[static_cast<size_t>(number % ranks)]);
      out.put<uint64_t>(number);
      out.put<int32_t>(share.first() + static_cast<int32_t>(d));
      out.put<int32_t>(static_cast<int32_t>(sets.sets[d].comparedIds().size()));
    }
    std::vector<std::string> incoming = group.allToAll(std::move(outgoing));
    const std::vector<TPosting> postings = postingsOf(incoming);
    std::vector<std::string> pairsOut(static_cast<size_t>(ranks));
    for (size_t start = 0; start < postings.size();) {
      size_t end = start;
      holding.clear();
      while (end < postings.size() && postings[end].chunk == postings[start].chunk) {
        holding.push_back(TSizedDocument{postings[end].document, postings[end].size});
        ++end;
      }
      pairs.clear();
      candidatePairs(holding, rules.collusionMode, rules.minSimilarity, pairs);
      for (size_t k = 0; k < pairs.size(); k += 2) {
        TWireWriter out(pairsOut[static_cast<size_t>(share.rankOf(pairs[k]))]);
        out.put<int32_t>(pairs[k]);
        out.put<int32_t>(pairs[k + 1]);
      }
      start = end;
    }
    for (const std::string& bytes : group.allToAll(std::move(pairsOut))) {
      TWireReader in(bytes);
      while (!in.done()) {
        const int32_t i = in.get<int32_t>();
        const int32_t j = in.get<int32_t>();
        partners[static_cast<size_t>(i - share.first())].push_back(j);
      }
    }
  }
  for (std::vector<int32_t>& list : partners) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return partners;
}

void TPairFinder::fetchSets(const std::vector<std::vector<int32_t>>& partners) {
  std::vector<char> asking(static_cast<size_t>(share.total()), 0);
  for (size_t d = 0; d < partners.size(); ++d) {
    forEachPartner(partners, d, [&](int32_t j) { asking[static_cast<size_t>(j)] = 1; });
  }
  std::vector<int32_t> wanted;
  for (int32_t j = 0; j < share.total(); ++j) {
    if (asking[static_cast<size_t>(j)] && share.rankOf(j) != group.rank()) wanted.push_back(j);
  }
  std::vector<char>().swap(asking);
  const size_t ranks = static_cast<size_t>(group.size());
  std::vector<std::string> requests(ranks);
  for (const int32_t j : wanted) TWireWriter(requests[static_cast<size_t>(share.rankOf(j))]).put<int32_t>(j);
  const std::vector<std::string> asked = group.allToAll(std::move(requests));
  std::vector<std::string> answers(ranks);
  std::vector<uint64_t> set;
  for (size_t r = 0; r < ranks; ++r) {
    TWireReader in(asked[r]);
    std::string& bytes = answers[r];
    while (!in.done()) {
      global.globalSet(static_cast<size_t>(in.get<int32_t>() - share.first()), set);
      TWireWriter(bytes).put<uint32_t>(static_cast<uint32_t>(set.size()));
      bytes.append(reinterpret_cast<const char*>(set.data()), set.size() * sizeof(uint64_t));
    }
  }
  const std::vector<std::string> got = group.allToAll(std::move(answers));
  // Answers come back in the order asked, per process.
  std::vector<TWireReader> readers(got.begin(), got.end());
  for (const int32_t j : wanted) {
    TWireReader& in = readers[static_cast<size_t>(share.rankOf(j))];
    const uint32_t size = in.get<uint32_t>();
    const std::string_view raw = in.getBytes(size_t{size} * sizeof(uint64_t));
    std::vector<uint64_t>& fetchedSet = fetched[j];
    fetchedSet.resize(size);
    // An empty set has no storage: memcpy from or to null is undefined even for no bytes.
    if (size > 0) std::memcpy(fetchedSet.data(), raw.data(), raw.size());
  }
}

std::string TPairFinder::verify(const std::vector<std::vector<int32_t>>& partners) {
  std::string bytes;
  TWireWriter out(bytes);
  std::vector<size_t> places;
  std::vector<uint64_t> first, own;
  for (size_t d = 0; d < partners.size(); ++d) {
    global.globalSet(d, first);
    forEachPartner(partners, d, [&](int32_t j) {
      const bool mine = share.rankOf(j) == group.rank();
      if (mine) global.globalSet(static_cast<size_t>(j - share.first()), own);
      const std::vector<uint64_t>& second = mine ? own : fetched.at(j);
      places.clear();
      for (size_t a = 0, b = 0; a < first.size() && b < second.size();) {
        if (first[a] < second[b]) {
          ++a;
        } else if (second[b] < first[a]) {
          ++b;
        } else {
          places.push_back(a);
          ++a;
          ++b;
        }
      }
      const int64_t common = static_cast<int64_t>(places.size());
      const int32_t similarity =
          pairSimilarity(static_cast<int64_t>(first.size()), static_cast<int64_t>(second.size()), common);
      if (similarity < rules.minSimilarity) return;
      out.put<int32_t>(share.first() + static_cast<int32_t>(d));
      out.put<int32_t>(j);
      out.put<int32_t>(static_cast<int32_t>(first.size()));
      out.put<int32_t>(static_cast<int32_t>(second.size()));
      out.put<int32_t>(static_cast<int32_t>(common));
      out.put<int32_t>(similarity);
      out.put<uint32_t>(static_cast<uint32_t>(places.size()));
      for (const size_t place : places) out.putText(sets.dictionary->chunk(global.localIds[d][place]));
    });
  }
  return bytes;
}

// Process 0: the pairs in pair order already (the processes' runs of first documents follow each
// other, and each verifies its documents in order, each with its partners ascending), and the
// shared chunks in one dictionary of their own, numbered in byte order as the study's are.
TClusterPairs assemble(const std::vector<std::string>& results, int64_t documents, const TPairRules& rules) {
  TClusterPairs kept;
  kept.comparison.compared = rules.collusionMode == 3 ? documents * (documents - 1) / 2 : documents - 1;
  std::vector<std::string_view> chunks;
  std::vector<uint64_t> hashes;
  std::vector<uint32_t> numbers;
  std::vector<size_t> sharedStart;
  for (const std::string& bytes : results) {
    TWireReader in(bytes);
    while (!in.done()) {
      TPairResult pair;
      pair.first = in.get<int32_t>();
      pair.second = in.get<int32_t>();
      pair.chunks1 = in.get<int32_t>();
      pair.chunks2 = in.get<int32_t>();
      pair.common = in.get<int32_t>();
      pair.similarity = in.get<int32_t>();
      kept.comparison.pairs.push_back(pair);
      sharedStart.push_back(chunks.size());
      for (uint32_t k = in.get<uint32_t>(); k > 0; --k) {
        chunks.push_back(in.getText());
        hashes.push_back(TVocabulary::hashOf(chunks.back()));
      }
    }
  }
  sharedStart.push_back(chunks.size());
  kept.shared.dictionary->addAll(chunks, hashes, numbers);
  std::vector<uint64_t>().swap(hashes);
  const std::vector<uint32_t> renumbered = kept.shared.dictionary->sortByBytes(rules.threads);
  std::vector<std::pair<int32_t, uint32_t>> held;
  const std::vector<TPairResult>& pairs = kept.comparison.pairs;
  for (size_t p = 0; p < pairs.size(); ++p) {
    for (size_t k = sharedStart[p]; k < sharedStart[p + 1]; ++k) {
      const uint32_t number = renumbered[numbers[k]];
      held.emplace_back(pairs[p].first, number);
      held.emplace_back(pairs[p].second, number);
    }
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  kept.shared.sets.resize(static_cast<size_t>(std::max<int64_t>(documents, 0)));
  for (size_t k = 0; k < held.size();) {
    TChunkSet& set = kept.shared.sets[static_cast<size_t>(held[k].first)];
    for (const int32_t document = held[k].first; k < held.size() && held[k].first == document; ++k) {
      set.ids.push_back(held[k].second);
    }
    set.counts.assign(set.ids.size(), 1);
  }
  return kept;
}

}  // namespace

TClusterPairs findPairs(TProcessGroup& group, const TDocumentShare& share, const TChunkSets& sets,
                        TGlobalChunks& global, const TPairRules& rules) {
  TPairFinder finder(group, share, sets, global, rules);
  const std::vector<std::vector<int32_t>> partners = finder.candidates();
  std::vector<uint32_t>().swap(global.holders);
  finder.fetchSets(partners);
  const std::vector<std::string> results = group.gather(finder.verify(partners));
  if (!group.leads()) return TClusterPairs{};
  return assemble(results, share.total(), rules);
}
