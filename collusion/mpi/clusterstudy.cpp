// The phases of a cluster study. Log entries of a document are made by the process that has it and
// sent to process 0 after each phase, which adds them in document order between its own entries,
// so that the log reads as the program of one process writes it.
#include "mpi/clusterstudy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "base/text.h"
#include "cluster/join.h"
#include "cluster/wire.h"
#include "compare/compare.h"
#include "compare/leaveout.h"
#include "context/logging.h"
#include "grams/extract.h"
#include "preproc/preproc.h"
#include "reports/reports.h"
#include "run/console.h"

namespace {

enum : int64_t { kRelease = 0, kStudy = 1 };

// Vocabulary files go to process 0 in batches of about this many bytes.
constexpr size_t kVocabularyBatch = size_t{16} << 20;
// A chunk's count of documents travels with this bit set when a template holds it.
constexpr uint32_t kInTemplate = 0x80000000u;

// Chunks are numbered, and candidates found, in passes of about this many bytes sent by the
// process that sends most (TXCOLLUSION_MPI_PASS_BYTES when set): less memory, more rounds.
constexpr int64_t kPassBytes = int64_t{16} << 20;

bool sharedOut(const TConfig& config) {
  return (config.collusionMode == 2 || config.collusionMode == 3) && config.archive.empty() &&
         config.summaryFile.empty() && config.htmlReport.empty() && config.groupsFile.empty();
}

class TClusterRun {
 public:
  TClusterRun(TExchange& exchange, TEnvironment& environment)
      : exchange(exchange), environment(environment), config(environment.config), ranks(exchange.size()) {}

  // listing: process 0's set of every document, which its outputs are named by; none elsewhere.
  bool run(TKeyValueFile& store, TFiles* listing);

 private:
  bool list(TKeyValueFile& store);
  bool load();
  bool preprocess();
  bool extract();
  void numberGlobally();
  // The chunks of templates, and with maxDocumentShare those held by more than that share of the
  // study's documents, leave every set; process 0 logs how many of each.
  void leaveOutChunks();
  // This process's chunk dictionary: its documents', or its templates' when it has no document.
  const TChunkDictionary* chunkDictionary() const;
  bool tooCommon(uint32_t holding) const { return heldByTooMany(holding, config.maxDocumentShare, total()); }
  // How many passes an exchange of bytes (this process's part) takes: the same on every process,
  // at most 255.
  uint32_t passesFor(int64_t bytes);
  std::vector<std::string> numberSlice(const std::vector<std::string>& incoming, uint32_t& numbered);
  std::vector<std::vector<int32_t>> candidates();
  void fetchSets(const std::vector<std::vector<int32_t>>& partners);
  std::string verify(const std::vector<std::vector<int32_t>>& partners);
  bool save(const std::vector<std::string>& results);
  void sendVocabularies();

  // This process's entries since the last call go to process 0, which adds every process's after
  // its own; a leading opening entry (one the phase makes on every process) is left out.
  void shipLog(const std::string& opening = "");
  // Which of before are still in local (the phase removes documents, keeping the order).
  std::string keptOf(const std::vector<const TDocument*>& before) const;
  // Every process's kept flags: the survivors of the study's order, and the documents removed
  // from the listing on process 0.
  void applyKept(const std::string& mine);
  // visit(j) for each partner of local document d, ascending: those found (with a minimum), or
  // every one the mode pairs it with, which are not held as a list since they are most pairs.
  template <typename Visit>
  void forEachPartner(const std::vector<std::vector<int32_t>>& found, size_t d, Visit visit) const {
    if (config.minSimilarity > 0) {
      for (const int32_t j : found[d]) visit(j);
      return;
    }
    const int32_t i = localFirst() + static_cast<int32_t>(d);
    if (config.collusionMode == 2 && i != 0) return;
    for (int32_t j = i + 1; j < total(); ++j) visit(j);
  }
  // Local document d's chunks' global numbers, ascending.
  void globalSet(size_t d, std::vector<uint64_t>& set) const {
    set.clear();
    for (const uint32_t id : localIds[d]) set.push_back(globalOf[id]);
  }
  int rankOf(int32_t document) const {
    return static_cast<int>(std::upper_bound(firstOfRank.begin(), firstOfRank.end(), document) - firstOfRank.begin()) - 1;
  }
  int32_t localFirst() const { return firstOfRank[static_cast<size_t>(exchange.rank())]; }
  int32_t total() const { return firstOfRank.back(); }

  TExchange& exchange;
  TEnvironment& environment;
  const TConfig& config;
  const int ranks;
  TFiles* all = nullptr;
  TFiles local;
  size_t logMark = 0;
  // The study's documents (in its order) of each process: rank r has firstOfRank[r] ..
  // firstOfRank[r + 1] - 1.
  std::vector<int32_t> firstOfRank;
  // Per local document: its chunks' local numbers in the order of their global ones.
  std::vector<std::vector<uint32_t>> localIds;
  // Per local chunk number: how many of the study's documents hold it.
  std::vector<uint32_t> holders;
  std::vector<uint64_t> globalOf;
  // Whether the configuration lists templates; the last process's templates, which it reads after
  // its documents as one process does, until their chunks are numbered.
  bool templatesListed = false;
  std::vector<std::unique_ptr<TDocument>> templates;
  int64_t templatesRead = 0;
  // Per local chunk number: whether a template holds it.
  std::vector<char> templateChunk;
  // The distinct chunks this process owns that templates hold and documents too, and the others
  // that are too common (maxDocumentShare).
  int64_t templateOwned = 0;
  int64_t commonOwned = 0;
  // Other processes' documents' sets, fetched for verifying.
  std::unordered_map<int32_t, std::vector<uint64_t>> fetched;
};

void TClusterRun::shipLog(const std::string& opening) {
  TLog* log = environment.log;
  std::string bytes;
  if (!exchange.leads() && log != nullptr) {
    TWireWriter out(bytes);
    const std::vector<TLogEntry>& entries = log->getEntries();
    for (size_t i = logMark; i < entries.size(); ++i) {
      if (i == logMark && !opening.empty() && entries[i].level == 1 && entries[i].text == opening) continue;
      out.put<int32_t>(entries[i].level);
      out.putText(entries[i].text);
    }
    logMark = entries.size();
  }
  const std::vector<std::string> gathered = exchange.gather(bytes);
  if (!exchange.leads() || log == nullptr) return;
  for (size_t r = 1; r < gathered.size(); ++r) {
    TWireReader in(gathered[r]);
    while (!in.done()) {
      const int32_t level = in.get<int32_t>();
      const std::string text(in.getText());
      if (level == 1) {
        log->info(text);
      } else if (level == 2) {
        log->error(text);
      } else {
        log->warning(text);
      }
    }
  }
}

std::string TClusterRun::keptOf(const std::vector<const TDocument*>& before) const {
  std::string kept(before.size(), '\0');
  size_t next = 0;
  for (size_t i = 0; i < before.size() && next < static_cast<size_t>(local.size()); ++i) {
    if (before[i] == local.document(static_cast<int>(next))) {
      kept[i] = 1;
      ++next;
    }
  }
  return kept;
}

// The documents of files, templates left out: they count as no document of the study.
std::vector<const TDocument*> documentsOf(const TFiles& files) {
  std::vector<const TDocument*> documents;
  for (int i = 0; i < files.size(); ++i) {
    if (!files.document(i)->isTemplate()) documents.push_back(files.document(i));
  }
  return documents;
}

void TClusterRun::applyKept(const std::string& mine) {
  const std::vector<std::string> flags = exchange.allGather(mine);
  std::vector<int32_t> first(static_cast<size_t>(ranks) + 1, 0);
  int32_t listed = 0;
  for (int r = 0; r < ranks; ++r) {
    const std::string& kept = flags[static_cast<size_t>(r)];
    first[static_cast<size_t>(r) + 1] =
        first[static_cast<size_t>(r)] + static_cast<int32_t>(std::count(kept.begin(), kept.end(), '\1'));
    if (all != nullptr) {
      // Removed from the back, so that the places still to be looked at stay where they were.
      for (size_t i = kept.size(); i-- > 0;) {
        if (!kept[i]) all->remove(listed + static_cast<int>(i));
      }
      listed += first[static_cast<size_t>(r) + 1] - first[static_cast<size_t>(r)];
    }
  }
  firstOfRank = std::move(first);
}

bool TClusterRun::list(TKeyValueFile& store) {
  int added = 0;
  if (all != nullptr) {
    added = all->addFiles(store);
    if (added <= 0) {
      // The others find no document either, and stop here too.
      printErrorLine("txcollusion: the configuration lists no document (file1, file2, ... or folder1, ...)");
      logError("error_no_documents");
    }
  }
  // Every process lists the documents alike for its own run of them; only process 0's entries
  // about the listing count, made above.
  TLog* const log = environment.log;
  environment.log = nullptr;
  local.configure(config);
  const int ownAdded = local.addFiles(store);
  environment.log = log;
  if (all == nullptr) added = ownAdded;
  if (all != nullptr && all->size() != local.size()) throw std::logic_error("the listings of rank 0 differ");
  const int64_t listed = exchange.broadcast(local.size());
  if (listed != local.size()) {
    throw std::runtime_error("it lists " + std::to_string(local.size()) + " documents, rank 0 " + std::to_string(listed));
  }
  if (added <= 0) return false;
  // Templates come after the documents; the last process keeps them after its run.
  const int64_t count = static_cast<int64_t>(documentsOf(local).size());
  templatesListed = count < local.size();
  const int rank = exchange.rank();
  local.keepRange(static_cast<int>(count * rank / ranks),
                  rank == ranks - 1 ? local.size() : static_cast<int>(count * (rank + 1) / ranks));
  if (all != nullptr) all->takeTemplates();
  return true;
}

bool TClusterRun::load() {
  const std::vector<const TDocument*> before = documentsOf(local);
  local.readAll();
  shipLog();
  applyKept(keptOf(before));
  if (exchange.leads()) TFiles::reportLoaded(total(), config.collusionMode, all->document(0));
  return total() > 0;
}

bool TClusterRun::preprocess() {
  TPreProcDoc preProc;
  preProc.configure(config);
  if (local.size() > 0) {
    preProc.preProcessAll(local);
  } else if (exchange.leads()) {
    logInfo("log_start_preProc");
  }
  shipLog(config.isToshowLog ? message("log_start_preProc") : "");
  if (exchange.leads()) logInfo("log_files_preprocessed", "", true);
  return true;
}

bool TClusterRun::extract() {
  // One process's vanished file ends the study before any document is cut, as it does in one process.
  std::string present(1, local.allFilesExist() ? '\1' : '\0');
  for (const std::string& flag : exchange.allGather(present)) {
    if (flag != std::string(1, '\1')) return false;
  }
  TExtractGrams extractor;
  extractor.configure(config);
  const std::vector<const TDocument*> before = documentsOf(local);
  if (local.size() > 0) extractor.extractAll(local);
  shipLog();
  applyKept(keptOf(before));
  templates = local.takeTemplates();
  templatesRead = static_cast<int64_t>(templates.size());
  if (total() == 0) return false;
  if (exchange.leads()) logInfo("log_extracted_chunks", "", true);
  return true;
}

// The items 0 .. count - 1 grouped by their pass (passOf(item), below passes; passes for none),
// ascending within each: pass p's are items[start[p]] .. items[start[p + 1] - 1]. Each pass then
// visits only its own.
template <typename PassOf>
void bucketByPass(uint32_t count, uint32_t passes, PassOf passOf, std::vector<uint32_t>& items,
                  std::vector<size_t>& start) {
  start.assign(size_t{passes} + 2, 0);
  for (uint32_t i = 0; i < count; ++i) ++start[size_t{passOf(i)} + 1];
  for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
  items.resize(start[passes]);
  std::vector<size_t> next(start.begin(), start.begin() + passes);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pass = passOf(i);
    if (pass < passes) items[next[pass]++] = i;
  }
  start.resize(size_t{passes} + 1);
}

uint32_t TClusterRun::passesFor(int64_t bytes) {
  std::string mine;
  TWireWriter(mine).put<int64_t>(bytes);
  int64_t largest = 0;
  for (const std::string& theirs : exchange.gather(mine)) largest = std::max(largest, TWireReader(theirs).get<int64_t>());
  // Process 0's setting holds: the others' environments may differ.
  const char* given = std::getenv("TXCOLLUSION_MPI_PASS_BYTES");
  const int64_t setting = given != nullptr ? std::strtoll(given, nullptr, 10) : 0;
  const int64_t pass = setting > 0 ? setting : kPassBytes;
  return static_cast<uint32_t>(exchange.broadcast(std::clamp<int64_t>(largest / pass + 1, 1, 255)));
}

// Chunks go to the process their hash names, which numbers each distinct one for the whole study
// and counts the documents holding it; each comes back with both. They go in passes, each a slice
// of the hash space, so that only a slice's messages are held at a time.
void TClusterRun::numberGlobally() {
  const TChunkDictionary* dictionary = chunkDictionary();
  const uint32_t chunks = dictionary != nullptr ? dictionary->size() : 0;
  // This process's documents holding each chunk, until the study's come back in their place.
  holders.assign(chunks, 0);
  for (int d = 0; d < local.size(); ++d) {
    for (const uint32_t id : local.document(d)->comparedChunkIds()) ++holders[id];
  }
  // A template's chunks go to their owners too, held or not here: other processes' documents may.
  templateChunk.assign(chunks, 0);
  for (const std::unique_ptr<TDocument>& document : templates) {
    for (const uint32_t id : document->chunkIds()) templateChunk[id] = 1;
  }
  const auto sent = [&](uint32_t id) { return holders[id] > 0 || templateChunk[id] != 0; };
  int64_t bytes = 0;
  for (uint32_t id = 0; id < chunks; ++id) {
    if (sent(id)) bytes += static_cast<int64_t>(dictionary->chunk(id).size()) + 16;
  }
  const uint32_t passes = passesFor(bytes);
  // The chunks held, by pass: their hash mixed, so that a pass's chunks spread over the owner's
  // table, which places them by the hash's upper half.
  std::vector<uint32_t> byPass;
  std::vector<size_t> passStart;
  {
    std::vector<uint8_t> passOf(chunks, static_cast<uint8_t>(passes));  // passes: not held
    for (uint32_t id = 0; id < chunks; ++id) {
      if (!sent(id)) continue;
      const uint64_t hash = TVocabulary::hashOf(dictionary->chunk(id));
      passOf[id] = static_cast<uint8_t>((((hash * 0x9E3779B97F4A7C15u) >> 32) * passes) >> 32);
    }
    bucketByPass(chunks, passes, [&](uint32_t id) { return passOf[id]; }, byPass, passStart);
  }
  globalOf.assign(chunks, 0);
  uint32_t numbered = 0;  // distinct chunks this process owns, over the passes so far
  std::vector<std::vector<uint32_t>> sentIds(static_cast<size_t>(ranks));
  for (uint32_t pass = 0; pass < passes; ++pass) {
    std::vector<std::string> outgoing(static_cast<size_t>(ranks));
    for (std::vector<uint32_t>& ids : sentIds) ids.clear();
    for (size_t k = passStart[pass]; k < passStart[pass + 1]; ++k) {
      const uint32_t id = byPass[k];
      const std::string_view chunk = dictionary->chunk(id);
      const uint64_t hash = TVocabulary::hashOf(chunk);
      const size_t owner = static_cast<size_t>((hash >> 20) % static_cast<uint64_t>(ranks));
      TWireWriter out(outgoing[owner]);
      out.put<uint64_t>(hash);
      out.putText(chunk);
      out.put<uint32_t>(holders[id] | (templateChunk[id] != 0 ? kInTemplate : 0));
      sentIds[owner].push_back(id);
    }
    std::vector<std::string> replies = numberSlice(exchange.allToAll(std::move(outgoing)), numbered);
    const std::vector<std::string> answers = exchange.allToAll(std::move(replies));
    for (int r = 0; r < ranks; ++r) {
      TWireReader in(answers[static_cast<size_t>(r)]);
      for (const uint32_t id : sentIds[static_cast<size_t>(r)]) {
        globalOf[id] = in.get<uint64_t>();
        const uint32_t holding = in.get<uint32_t>();
        holders[id] = holding & ~kInTemplate;
        if ((holding & kInTemplate) != 0) templateChunk[id] = 1;
      }
    }
  }
  templates.clear();
  leaveOutChunks();
  localIds.resize(static_cast<size_t>(local.size()));
  std::vector<std::pair<uint64_t, uint32_t>> order;
  for (int d = 0; d < local.size(); ++d) {
    order.clear();
    for (const uint32_t id : local.document(d)->comparedChunkIds()) order.emplace_back(globalOf[id], id);
    std::sort(order.begin(), order.end());
    std::vector<uint32_t>& ids = localIds[static_cast<size_t>(d)];
    ids.reserve(order.size());
    for (const auto& [global, id] : order) ids.push_back(id);
  }
}

const TChunkDictionary* TClusterRun::chunkDictionary() const {
  if (local.size() > 0) return local.document(0)->chunkDictionary();
  return templates.empty() ? nullptr : templates.front()->chunkDictionary();
}

void TClusterRun::leaveOutChunks() {
  if (!templatesListed && config.maxDocumentShare <= 0) return;
  std::vector<char> leftOut(holders.size(), 0);
  bool any = false;
  for (size_t id = 0; id < holders.size(); ++id) {
    if (holders[id] > 0 && (templateChunk[id] != 0 || tooCommon(holders[id]))) leftOut[id] = any = true;
  }
  if (any) {
    for (int d = 0; d < local.size(); ++d) local.document(d)->leaveOut(leftOut);
  }
  std::vector<char>().swap(templateChunk);
  std::string mine;
  TWireWriter out(mine);
  out.put<int64_t>(templatesRead);
  out.put<int64_t>(templateOwned);
  out.put<int64_t>(commonOwned);
  int64_t read = 0, fromTemplates = 0, common = 0;
  for (const std::string& theirs : exchange.gather(mine)) {
    TWireReader in(theirs);
    read += in.get<int64_t>();
    fromTemplates += in.get<int64_t>();
    common += in.get<int64_t>();
  }
  if (!exchange.leads()) return;
  if (read > 0) logInfo("log_chunks_left_out_template", intToText(static_cast<int32_t>(fromTemplates)));
  if (config.maxDocumentShare > 0) logInfo("log_chunks_left_out_common", intToText(static_cast<int32_t>(common)));
}

// The owner's part of a pass: the distinct chunks received, numbered from numbered on, and for
// each process, per chunk it sent, its global number and the study's count of its documents.
std::vector<std::string> TClusterRun::numberSlice(const std::vector<std::string>& incoming, uint32_t& numbered) {
  // An open-addressed table by the hash each came with (the bytes decide); the chunks stay in
  // the received messages.
  size_t received = 0;
  for (const std::string& bytes : incoming) received += bytes.size() / 16 + 1;
  size_t slotCount = 16;
  while (slotCount < 2 * received) slotCount *= 2;
  std::vector<uint32_t> slots(slotCount, 0);  // number + 1; 0 is free
  std::vector<std::string_view> distinct;
  std::vector<uint64_t> distinctHashes;
  std::vector<uint32_t> counts;
  std::vector<std::vector<uint32_t>> order(static_cast<size_t>(ranks));
  for (int r = 0; r < ranks; ++r) {
    TWireReader in(incoming[static_cast<size_t>(r)]);
    while (!in.done()) {
      const uint64_t hash = in.get<uint64_t>();
      const std::string_view chunk = in.getText();
      const uint32_t count = in.get<uint32_t>();
      size_t slot = static_cast<size_t>(hash >> 32) & (slotCount - 1);
      uint32_t number = 0;
      for (;; slot = (slot + 1) & (slotCount - 1)) {
        if (slots[slot] == 0) {
          number = static_cast<uint32_t>(distinct.size());
          slots[slot] = number + 1;
          distinct.push_back(chunk);
          distinctHashes.push_back(hash);
          counts.push_back(0);
          break;
        }
        const uint32_t candidate = slots[slot] - 1;
        if (distinctHashes[candidate] == hash && distinct[candidate] == chunk) {
          number = candidate;
          break;
        }
      }
      // The flag kept, the documents added: a count stays far below the flag's bit.
      counts[number] = (counts[number] | (count & kInTemplate)) + (count & ~kInTemplate);
      order[static_cast<size_t>(r)].push_back(number);
    }
  }
  for (const uint32_t count : counts) {
    const uint32_t holding = count & ~kInTemplate;
    if ((count & kInTemplate) != 0) {
      templateOwned += holding > 0 ? 1 : 0;
    } else {
      commonOwned += tooCommon(holding) ? 1 : 0;
    }
  }
  std::vector<std::string> replies(static_cast<size_t>(ranks));
  for (int r = 0; r < ranks; ++r) {
    TWireWriter out(replies[static_cast<size_t>(r)]);
    for (const uint32_t number : order[static_cast<size_t>(r)]) {
      out.put<uint64_t>(uint64_t{numbered + number} * static_cast<uint64_t>(ranks) +
                        static_cast<uint64_t>(exchange.rank()));
      out.put<uint32_t>(counts[number]);
    }
  }
  numbered += static_cast<uint32_t>(distinct.size());
  return replies;
}

// With a minimum, per local document, its partners to verify, ascending: those sharing a chunk of
// its prefix, found on the chunk's process, in passes as the numbering goes. Without, none
// (forEachPartner makes them).
std::vector<std::vector<int32_t>> TClusterRun::candidates() {
  std::vector<std::vector<int32_t>> partners(static_cast<size_t>(local.size()));
  const int32_t minimum = config.minSimilarity;
  const int mode = config.collusionMode;
  if (minimum <= 0) return partners;
  // Each document's prefix: its rarest chunks, ties by number, which is the same order on every
  // process.
  std::vector<uint32_t> prefixes;
  std::vector<size_t> prefixStart{0};
  std::vector<uint32_t> order;
  for (int d = 0; d < local.size(); ++d) {
    const std::vector<uint32_t>& ids = local.document(d)->comparedChunkIds();
    order.assign(ids.begin(), ids.end());
    const auto rarer = [&](uint32_t a, uint32_t b) {
      return holders[a] != holders[b] ? holders[a] < holders[b] : globalOf[a] < globalOf[b];
    };
    const size_t length = static_cast<size_t>(prefixLength(static_cast<int64_t>(ids.size()), minimum));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(length), order.end(), rarer);
    prefixes.insert(prefixes.end(), order.begin(), order.begin() + static_cast<std::ptrdiff_t>(length));
    prefixStart.push_back(prefixes.size());
  }
  std::vector<uint32_t>().swap(order);
  struct TPosting {
    uint64_t chunk;
    int32_t document;
    int32_t size;
  };
  if (prefixes.size() >= UINT32_MAX) throw std::runtime_error("its documents' prefixes hold too many chunks");
  const uint32_t passes = passesFor(static_cast<int64_t>(prefixes.size() * sizeof(TPosting)));
  // The prefixes' places by pass: a chunk's pass follows its owner's numbers.
  std::vector<uint32_t> byPass;
  std::vector<size_t> passStart;
  const uint64_t rankCount = static_cast<uint64_t>(ranks);
  bucketByPass(
      static_cast<uint32_t>(prefixes.size()), passes,
      [&](uint32_t k) { return static_cast<uint32_t>(globalOf[prefixes[k]] / rankCount % passes); }, byPass,
      passStart);
  std::vector<TPosting> postings;
  std::vector<TSizedDocument> group;
  std::vector<int32_t> pairs;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    std::vector<std::string> outgoing(static_cast<size_t>(ranks));
    size_t d = 0;
    for (size_t place = passStart[pass]; place < passStart[pass + 1]; ++place) {
      const uint32_t k = byPass[place];
      while (prefixStart[d + 1] <= k) ++d;  // places ascend within a pass
      const uint64_t global = globalOf[prefixes[k]];
      TWireWriter out(outgoing[static_cast<size_t>(global % rankCount)]);
      out.put<uint64_t>(global);
      out.put<int32_t>(localFirst() + static_cast<int32_t>(d));
      out.put<int32_t>(static_cast<int32_t>(local.document(static_cast<int>(d))->comparedChunkIds().size()));
    }
    std::vector<std::string> incoming = exchange.allToAll(std::move(outgoing));
    postings.clear();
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
    std::vector<std::string> pairsOut(static_cast<size_t>(ranks));
    for (size_t start = 0; start < postings.size();) {
      size_t end = start;
      group.clear();
      while (end < postings.size() && postings[end].chunk == postings[start].chunk) {
        group.push_back(TSizedDocument{postings[end].document, postings[end].size});
        ++end;
      }
      pairs.clear();
      candidatePairs(group, mode, minimum, pairs);
      for (size_t k = 0; k < pairs.size(); k += 2) {
        TWireWriter out(pairsOut[static_cast<size_t>(rankOf(pairs[k]))]);
        out.put<int32_t>(pairs[k]);
        out.put<int32_t>(pairs[k + 1]);
      }
      start = end;
    }
    for (const std::string& bytes : exchange.allToAll(std::move(pairsOut))) {
      TWireReader in(bytes);
      while (!in.done()) {
        const int32_t i = in.get<int32_t>();
        const int32_t j = in.get<int32_t>();
        partners[static_cast<size_t>(i - localFirst())].push_back(j);
      }
    }
  }
  for (std::vector<int32_t>& list : partners) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return partners;
}

// The sets of the other processes' partners, one copy each.
void TClusterRun::fetchSets(const std::vector<std::vector<int32_t>>& partners) {
  std::vector<char> asking(static_cast<size_t>(total()), 0);
  for (size_t d = 0; d < partners.size(); ++d) {
    forEachPartner(partners, d, [&](int32_t j) { asking[static_cast<size_t>(j)] = 1; });
  }
  std::vector<int32_t> wanted;
  for (int32_t j = 0; j < total(); ++j) {
    if (asking[static_cast<size_t>(j)] && rankOf(j) != exchange.rank()) wanted.push_back(j);
  }
  std::vector<char>().swap(asking);
  std::vector<std::string> requests(static_cast<size_t>(ranks));
  for (const int32_t j : wanted) TWireWriter(requests[static_cast<size_t>(rankOf(j))]).put<int32_t>(j);
  const std::vector<std::string> asked = exchange.allToAll(std::move(requests));
  std::vector<std::string> answers(static_cast<size_t>(ranks));
  std::vector<uint64_t> set;
  for (int r = 0; r < ranks; ++r) {
    TWireReader in(asked[static_cast<size_t>(r)]);
    std::string& bytes = answers[static_cast<size_t>(r)];
    while (!in.done()) {
      globalSet(static_cast<size_t>(in.get<int32_t>() - localFirst()), set);
      TWireWriter(bytes).put<uint32_t>(static_cast<uint32_t>(set.size()));
      bytes.append(reinterpret_cast<const char*>(set.data()), set.size() * sizeof(uint64_t));
    }
  }
  const std::vector<std::string> got = exchange.allToAll(std::move(answers));
  // Answers come back in the order asked, per process.
  std::vector<TWireReader> readers(got.begin(), got.end());
  for (const int32_t j : wanted) {
    TWireReader& in = readers[static_cast<size_t>(rankOf(j))];
    const uint32_t size = in.get<uint32_t>();
    const std::string_view raw = in.getBytes(size_t{size} * sizeof(uint64_t));
    std::vector<uint64_t>& set = fetched[j];
    set.resize(size);
    std::memcpy(set.data(), raw.data(), raw.size());
  }
}

// Each candidate pair compared exactly; the kept ones, with their shared chunks, as process 0 reads them.
std::string TClusterRun::verify(const std::vector<std::vector<int32_t>>& partners) {
  std::string bytes;
  TWireWriter out(bytes);
  const TChunkDictionary* dictionary = local.size() > 0 ? local.document(0)->chunkDictionary() : nullptr;
  std::vector<size_t> places;
  std::vector<uint64_t> first, own;
  for (size_t d = 0; d < partners.size(); ++d) {
    globalSet(d, first);
    forEachPartner(partners, d, [&](int32_t j) {
      const bool mine = rankOf(j) == exchange.rank();
      if (mine) globalSet(static_cast<size_t>(j - localFirst()), own);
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
      if (similarity < config.minSimilarity) return;
      out.put<int32_t>(localFirst() + static_cast<int32_t>(d));
      out.put<int32_t>(j);
      out.put<int32_t>(static_cast<int32_t>(first.size()));
      out.put<int32_t>(static_cast<int32_t>(second.size()));
      out.put<int32_t>(static_cast<int32_t>(common));
      out.put<int32_t>(similarity);
      out.put<uint32_t>(static_cast<uint32_t>(places.size()));
      for (const size_t place : places) out.putText(dictionary->chunk(localIds[d][place]));
    });
  }
  return bytes;
}

void TClusterRun::sendVocabularies() {
  std::string batch;
  int32_t inBatch = 0;
  const auto flush = [&] {
    std::string message;
    TWireWriter(message).put<int32_t>(inBatch);
    message += batch;
    exchange.sendToLeader(message);
    batch.clear();
    inBatch = 0;
  };
  for (int d = 0; d < local.size(); ++d) {
    TWireWriter out(batch);
    const std::vector<std::pair<std::string_view, int32_t>> records = local.document(d)->chunkRecords();
    out.put<uint32_t>(static_cast<uint32_t>(records.size()));
    for (const auto& [chunk, count] : records) {
      out.putText(chunk);
      out.put<int32_t>(count);
    }
    ++inBatch;
    if (batch.size() >= kVocabularyBatch) flush();
  }
  if (inBatch > 0) flush();
  flush();  // an empty batch: the last
}

// Process 0: the vocabularies in the study's order, then the reports.
bool TClusterRun::save(const std::vector<std::string>& results) {
  const bool filtered = config.minSimilarity > 0;
  TComparison comparison;
  const int64_t n = total();
  comparison.compared = config.collusionMode == 3 ? n * (n - 1) / 2 : n - 1;
  // The shared chunks in one dictionary of their own, numbered in byte order as the study's are.
  auto dictionary = std::make_shared<TChunkDictionary>();
  std::vector<std::string_view> chunks;
  std::vector<uint64_t> hashes;
  std::vector<uint32_t> numbers;
  std::vector<size_t> sharedStart;
  // In pair order already: the processes' runs of first documents follow each other, and each
  // verifies its documents in order, each with its partners ascending.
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
      comparison.pairs.push_back(pair);
      sharedStart.push_back(chunks.size());
      for (uint32_t k = in.get<uint32_t>(); k > 0; --k) {
        chunks.push_back(in.getText());
        hashes.push_back(TVocabulary::hashOf(chunks.back()));
      }
    }
  }
  sharedStart.push_back(chunks.size());
  dictionary->addAll(chunks, hashes, numbers);
  std::vector<uint64_t>().swap(hashes);
  const std::vector<uint32_t> renumbered = dictionary->sortByBytes(config.threads);
  std::vector<std::pair<int32_t, uint32_t>> held;
  for (size_t p = 0; p < comparison.pairs.size(); ++p) {
    for (size_t k = sharedStart[p]; k < sharedStart[p + 1]; ++k) {
      const uint32_t number = renumbered[numbers[k]];
      held.emplace_back(comparison.pairs[p].first, number);
      held.emplace_back(comparison.pairs[p].second, number);
    }
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  std::vector<uint32_t> ids;
  for (size_t k = 0; k < held.size();) {
    const int32_t document = held[k].first;
    ids.clear();
    for (; k < held.size() && held[k].first == document; ++k) ids.push_back(held[k].second);
    all->document(document)->setSharedChunks(ids, dictionary);
  }
  std::vector<std::pair<int32_t, uint32_t>>().swap(held);

  const bool goOn = !(comparison.pairs.empty() && !(filtered && comparison.compared > 0));
  exchange.broadcast(goOn ? 1 : 0);
  if (!goOn) return false;
  logInfo("log_vocabularies_compared", "", true);
  if (filtered) logInfo("log_pairs_compared", std::to_string(comparison.compared));

  int saved = 0;
  const std::string& folder = config.dirVocabularies;
  int32_t next = 0;
  const auto saveOne = [&](const std::vector<std::pair<std::string_view, int32_t>>& records) {
    const TDocument& document = *all->document(next++);
    if (document.saveVocabulary(folder, records)) {
      ++saved;
    } else {
      logWarning("warning_vocabulary_not_saved", document.fullPath());
    }
  };
  for (int d = 0; d < local.size(); ++d) saveOne(local.document(d)->chunkRecords());
  std::vector<std::pair<std::string_view, int32_t>> records;
  for (int r = 1; r < ranks; ++r) {
    for (;;) {
      const std::string message = exchange.receiveFrom(r);
      TWireReader in(message);
      const int32_t documents = in.get<int32_t>();
      if (documents == 0) break;
      for (int32_t k = 0; k < documents; ++k) {
        records.clear();
        for (uint32_t c = in.get<uint32_t>(); c > 0; --c) {
          const std::string_view chunk = in.getText();
          records.emplace_back(chunk, in.get<int32_t>());
        }
        saveOne(records);
      }
    }
  }
  const bool vocabularies = saved > 0;
  TReports reports;
  reports.configure(config);
  const TSavedReports written = reports.saveAll(*all, comparison);
  if (filtered) logInfo("log_pairs_written", std::to_string(written.written < 0 ? 0 : written.written));
  const bool nothingKept = filtered && comparison.pairs.empty() && written.written == 0;
  const bool result = vocabularies && (written.written > 0 || nothingKept);
  if (result) logInfo("log_study_saved", "", true);
  return result;
}

bool TClusterRun::run(TKeyValueFile& store, TFiles* listing) {
  all = listing;
  if (!list(store) || !load() || !preprocess() || !extract()) return false;
  numberGlobally();
  const std::vector<std::vector<int32_t>> partners = candidates();
  std::vector<uint32_t>().swap(holders);
  fetchSets(partners);
  const std::vector<std::string> results = exchange.gather(verify(partners));
  fetched.clear();
  if (exchange.leads()) return save(results);
  if (exchange.broadcast(0) == 0) return false;
  if (!config.dirVocabularies.empty()) sendVocabularies();
  return true;
}

}  // namespace

bool TClusterStudy::runDocuments(TKeyValueFile& store) {
  if (!sharedOut(environment->config)) return TStudy::runDocuments(store);
  exchange.broadcast(kStudy);
  // The others wait in the middle of a phase: a failure here ends the job at once, before any
  // output (the log among them) is written.
  try {
    return runShared(store);
  } catch (...) {
    abortRun(0);
  }
}

bool TClusterStudy::runShared(TKeyValueFile& store) {
  if (environment->config.isToshowLog && environment->log != nullptr) {
    environment->log->info("Processes (MPI ranks): " + std::to_string(exchange.size()));
  }
  TFiles listing;
  listing.configure(environment->config);
  return TClusterRun(exchange, *environment).run(store, &listing);
}

void serveStudies(const std::string& configPath, TExchange& exchange) {
  while (exchange.broadcast(kRelease) == kStudy) {
    TKeyValueFile store;
    store.load(configPath);
    TEnvironment environment(store);
    const TScopedEnvironment installed(environment);
    TLog log;
    environment.log = &log;
    TClusterRun(exchange, environment).run(store, nullptr);
  }
}

void releaseProcesses(TExchange& exchange) { exchange.broadcast(kRelease); }
