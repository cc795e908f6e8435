// Choosing the archived documents worth comparing, numbering their chunks with the study's, and
// adding a study's documents to the archive.
#include "archive/archived.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/hash.h"
#include "base/parallel.h"
#include "base/paths.h"
#include "base/postings.h"
#include "base/reading.h"
#include "base/filestatus.h"
#include "compare/compare.h"
#include "grams/extract.h"
#include "vocabulary/vocabulary.h"

namespace {

std::string encodingName(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::utf8: return "utf-8";
    case TTextEncoding::windows1252: return "windows-1252";
    case TTextEncoding::automatic: return "auto";
    case TTextEncoding::bytes: break;
  }
  return "bytes";
}

// The study's chunks by hash, for the chunks of archived documents: an open-addressing table of
// numbers, the bytes compared on a hash match.
class TNumberLookup {
 public:
  explicit TNumberLookup(const TChunkDictionary& dictionary) : dictionary(dictionary) {
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(dictionary.size())) size *= 2;
    slots.assign(size, 0);
    hashes.resize(dictionary.size());
    for (uint32_t id = 0; id < dictionary.size(); ++id) {
      hashes[id] = TVocabulary::hashOf(dictionary.chunk(id));
      size_t slot = static_cast<size_t>(hashes[id] >> 20) & (slots.size() - 1);
      while (slots[slot] != 0) slot = (slot + 1) & (slots.size() - 1);
      slots[slot] = id + 1;
    }
  }
  // The number of chunk, or -1 when the study has no such chunk.
  int64_t find(std::string_view chunk, uint64_t hash) const {
    for (size_t slot = static_cast<size_t>(hash >> 20) & (slots.size() - 1); slots[slot] != 0;
         slot = (slot + 1) & (slots.size() - 1)) {
      const uint32_t id = slots[slot] - 1;
      if (hashes[id] == hash && dictionary.chunk(id) == chunk) return id;
    }
    return -1;
  }
  const std::vector<uint64_t>& chunkHashes() const { return hashes; }

 private:
  const TChunkDictionary& dictionary;
  std::vector<uint32_t> slots;  // number + 1; 0 free
  std::vector<uint64_t> hashes;  // by number
};

// An archived document's name split as a fileN entry is: at its last separator of either kind.
std::unique_ptr<TDocument> archivedDocument(const TArchivedDocument& archived) {
  const size_t separator = archived.name.find_last_of("/\\");
  const std::string file = separator == std::string::npos ? archived.name : archived.name.substr(separator + 1);
  const std::string folder = separator == std::string::npos ? std::string() : archived.name.substr(0, separator);
  TDocumentNames names(file, folder);
  names.setGiven(archived.name);
  if (!archived.student.empty()) names.setStudent(archived.student);
  names.setArchived();
  return std::make_unique<TDocument>(std::move(names));
}

// The wording of words (a document's, as cut into windows of size words, window k numbered
// numbers[k] or -1) that the compared chunks cover: each run of covered words a line.
std::string sharedPassages(const std::string& words, const std::vector<int64_t>& numbers,
                           const std::vector<uint32_t>& compared, size_t size) {
  std::vector<std::string_view> split;
  for (size_t start = 0; start < words.size();) {
    const size_t blank = std::min(words.find(' ', start), words.size());
    split.emplace_back(words.data() + start, blank - start);
    start = blank + 1;
  }
  std::vector<char> covered(split.size(), 0);
  for (size_t k = 0; k < numbers.size(); ++k) {
    if (numbers[k] < 0 || !std::binary_search(compared.begin(), compared.end(), static_cast<uint32_t>(numbers[k]))) continue;
    for (size_t w = k; w < std::min(split.size(), k + size); ++w) covered[w] = 1;
  }
  std::string passages;
  for (size_t w = 0; w < split.size(); ++w) {
    if (!covered[w]) continue;
    if (!passages.empty()) passages += w > 0 && covered[w - 1] ? ' ' : '\n';
    passages += split[w];
  }
  if (!passages.empty()) passages += '\n';
  return passages;
}

// The distinct chunks of words (a document's, as cut) with their counts.
std::vector<std::pair<uint64_t, int32_t>> distinctChunks(const std::string& words, int gramsSize) {
  std::string text = words;
  TVocabulary vocabulary;
  TChunkCutter cutter;
  cutter.cut(text, static_cast<size_t>(gramsSize),
             [&](std::string_view chunk, uint64_t hash) { vocabulary.addHashed(chunk, hash); });
  std::vector<std::pair<uint64_t, int32_t>> chunks;
  chunks.reserve(static_cast<size_t>(vocabulary.chunkCount()));
  vocabulary.forEach([&](std::string_view chunk, int32_t count) { chunks.emplace_back(TVocabulary::hashOf(chunk), count); });
  return chunks;
}

// What choosing and loading archived documents work from, within one read of the archive.
struct TArchivedRead {
  TArchive& archive;
  const std::vector<TArchivedDocument>& documents;  // ascending by id
  const TNumberLookup& lookup;                      // the study's chunks
  const std::vector<char>& leftOut;                 // by chunk number: left out of every set
  bool leavesOut;                                   // any chunk is
  size_t gramsSize;
  bool pages;  // what the pages show of an archived document is made
  int threads;
};

// Marks needed (0 to 1) the archived documents that can reach minSimilarity with one of the study's
// documents, the first study of sets. Which archived documents hold each of the study's chunks, by
// hash: what they count is at least what two documents share, so a pair whose count cannot reach
// the minimum cannot either, and its archived document stays in the archive.
bool markReachable(const TArchivedRead& read, const TChunkSets& sets, int study, int32_t minSimilarity,
                   std::vector<char>& needed, std::string& error) {
  const std::vector<TArchivedDocument>& archived = read.documents;
  std::vector<std::pair<uint32_t, uint32_t>> found;  // chunk number, archived document
  const bool looked = read.archive.lookup(read.lookup.chunkHashes(), [&](size_t chunk, int64_t id, int32_t) {
    const auto at = std::lower_bound(archived.begin(), archived.end(), id,
                                     [](const TArchivedDocument& d, int64_t value) { return d.id < value; });
    if (at != archived.end() && at->id == id) {
      found.emplace_back(static_cast<uint32_t>(chunk), static_cast<uint32_t>(at - archived.begin()));
    }
  }, error);
  if (!looked) return false;
  const uint32_t numbers = static_cast<uint32_t>(read.leftOut.size());
  std::vector<uint32_t> start;
  std::vector<uint32_t> holders;
  buildPostings(
      numbers,
      [&](auto&& emit) {
        for (const auto& posting : found) emit(posting.first, posting.second);
      },
      start, holders);
  std::vector<std::pair<uint32_t, uint32_t>>().swap(found);
  // Left-out chunks an archived document may hold: its compared chunks are at least its chunks
  // less these.
  std::vector<int32_t> mayLeaveOut(archived.size(), 0);
  for (uint32_t id = 0; id < numbers; ++id) {
    if (!read.leftOut[id]) continue;
    for (uint32_t k = start[id]; k < start[id + 1]; ++k) ++mayLeaveOut[holders[k]];
  }
  const TParallelTasks parallel(read.threads, static_cast<size_t>(study));
  std::vector<std::vector<int32_t>> shares(static_cast<size_t>(parallel.size()));
  std::vector<std::vector<uint32_t>> touched(shares.size());
  std::mutex neededLock;
  parallel.run(
      static_cast<size_t>(study),
      [&](size_t task, int worker) {
        std::vector<int32_t>& common = shares[static_cast<size_t>(worker)];
        std::vector<uint32_t>& seen = touched[static_cast<size_t>(worker)];
        common.resize(archived.size(), 0);
        const TChunkSet& document = sets.sets[task];
        for (const uint32_t id : document.comparedIds()) {
          for (uint32_t k = start[id]; k < start[id + 1]; ++k) {
            if (common[holders[k]]++ == 0) seen.push_back(holders[k]);
          }
        }
        const int64_t chunks1 = document.comparedCount();
        std::vector<uint32_t> reach;
        for (const uint32_t j : seen) {
          // The most the pair's similarity can be, for at most these shared chunks and at least
          // these compared chunks of the archived document.
          const int64_t shared = std::min<int64_t>(common[j], chunks1);
          const int64_t chunks2 = std::max<int64_t>(int64_t{archived[j].chunks} - mayLeaveOut[j], shared);
          common[j] = 0;
          if (shared == 0) continue;
          const int32_t most = pairSimilarity(chunks1, chunks2, shared);
          if (most >= minSimilarity) reach.push_back(j);
        }
        seen.clear();
        const std::lock_guard<std::mutex> hold(neededLock);
        for (const uint32_t j : reach) {
          if (needed[j] == 0) needed[j] = 1;
        }
      },
      [](size_t) {});
  return true;
}

// An archived document as the study takes it in.
struct TMade {
  std::unique_ptr<TDocument> document;
  TChunkSet set;
  std::string shown;  // what its page shows
};

// The archived document source from its words as kept (cut by cutter in place) and its text when
// kept (hasText), numbered in the study's chunks.
TMade cutArchived(const TArchivedRead& read, const TArchivedDocument& source, std::string& words, std::string& text,
                  bool hasText, TChunkCutter& cutter) {
  std::vector<uint32_t> ids;
  // Each chunk's number in order, -1 for one the study lacks: only a page without the archived
  // text needs them.
  std::vector<int64_t> windows;
  const bool passages = read.pages && !hasText;
  cutter.cut(words, read.gramsSize, [&](std::string_view chunk, uint64_t hash) {
    const int64_t id = read.lookup.find(chunk, hash);
    if (passages) windows.push_back(id);
    if (id >= 0) ids.push_back(static_cast<uint32_t>(id));
  });
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  TMade out;
  out.set.outside = std::max<int32_t>(0, source.chunks - static_cast<int32_t>(ids.size()));
  out.set.counts.assign(ids.size(), 1);
  out.set.ids = std::move(ids);
  out.document = archivedDocument(source);
  if (read.leavesOut) out.set.leaveOut(read.leftOut);
  if (passages) {
    // Without its text, the page shows the wording it shares, passage by passage.
    out.shown = sharedPassages(words, windows, out.set.comparedIds(), read.gramsSize);
  } else if (read.pages) {
    out.shown = std::move(text);
  }
  return out;
}

// Puts the archived documents numbered in loading after the study's in files, their sets in sets
// and what their pages show in shownTexts. Loaded a block at a time: the words are read in order,
// then cut on the threads.
bool loadArchived(const TArchivedRead& read, const std::vector<uint32_t>& loading, TFiles& files, TChunkSets& sets,
                  std::vector<std::string>& shownTexts, std::string& error) {
  constexpr size_t kBlock = 256;
  const TParallelTasks parallel(read.threads, kBlock);
  std::vector<TChunkCutter> cutters(static_cast<size_t>(parallel.size()));
  for (size_t first = 0; first < loading.size(); first += kBlock) {
    const size_t last = std::min(loading.size(), first + kBlock);
    std::vector<std::string> words(last - first);
    std::vector<std::string> texts(last - first);
    std::vector<char> hasText(last - first, 0);
    for (size_t b = first; b < last; ++b) {
      bool kept = false;
      if (!read.archive.loadDocument(read.documents[loading[b]].id, words[b - first],
                                     read.pages ? &texts[b - first] : nullptr, kept, error)) {
        return false;
      }
      hasText[b - first] = kept;
    }
    std::vector<TMade> made(last - first);
    parallel.run(
        last - first,
        [&](size_t task, int worker) {
          made[task] = cutArchived(read, read.documents[loading[first + task]], words[task], texts[task],
                                   hasText[task] != 0, cutters[static_cast<size_t>(worker)]);
          std::string().swap(words[task]);
        },
        [&](size_t task) {
          files.addDocument(std::move(made[task].document));
          sets.sets.push_back(std::move(made[task].set));
          shownTexts.push_back(std::move(made[task].shown));
        });
  }
  return true;
}

}  // namespace

TArchiveSettings chunkSettings(const TConfig& config) {
  const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  std::string lists = "none";
  if (!config.languageFileName.empty()) {
    std::string bytes;
    if (readFileBytes(config.languageFileName, bytes) == TReadStatus::read) {
      char digest[17];
      std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash64(bytes)));
      lists = std::to_string(bytes.size()) + " bytes, digest " + digest;
    } else {
      lists = "not readable";
    }
  }
  return {{"gramsSize", std::to_string(config.gramsSize)},
          {"removePontuation", flag(config.removePontuation)},
          {"removeNumbers", flag(config.removeNumbers)},
          {"lowerCase", flag(config.lowerCase)},
          {"removeStopWords", flag(config.removeStopWords)},
          {"textEncoding", encodingName(config.textEncoding)},
          {"lists file", lists}};
}

bool TArchiveStudy::open(const TConfig& config, std::string& error) {
  path = config.archive;
  settings = chunkSettings(config);
  gramsSize = config.gramsSize;
  minSimilarity = config.minSimilarity;
  threads = config.threads;
  keepTexts = config.archiveTexts;
  pages = !config.htmlReport.empty();
  if (config.archiveAdd && !pathExists(path)) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos || isDirectory(withoutTrailingSeparators(path.substr(0, separator + 1)))) {
      return true;
    }
    error = "the folder of the archive " + path + " does not exist";
    return false;
  }
  archive = TArchive::open(path, false, error);
  if (!archive) return false;
  TArchiveSettings recorded;
  if (!archive->readSettings(recorded, error)) return false;
  const std::string difference = settingsDifference(recorded, settings);
  if (difference.empty()) return true;
  error = "the archive " + config.archive + " was made with other settings: " + difference;
  return false;
}

bool TArchiveStudy::addArchived(TFiles& files, TChunkSets& sets, const std::vector<uint32_t>& templateIds,
                                const std::vector<char>& leftOut, std::vector<std::string>& shownTexts,
                                std::string& error) {
  const int study = files.size();
  notLoadedCount = 0;
  sameNamedCount = 0;
  shownTexts.assign(static_cast<size_t>(study), std::string());
  if (!archive || study == 0) return true;
  const std::shared_ptr<const TChunkDictionary> dictionary = sets.dictionary;
  if (!archive->beginRead(error)) return false;
  struct TEndRead {
    TArchive& archive;
    ~TEndRead() { archive.endRead(); }
  } endRead{*archive};
  std::vector<TArchivedDocument> archived;
  if (!archive->readDocuments(archived, error)) return false;
  const size_t count = archived.size();

  // An archived document under the name of one of the study's is that document handed in again
  // (the class run twice, a student's revision): it is not compared with itself. Documents from
  // folders are archived under the folder's name too, so that every year's "alice/essay.txt"
  // keeps a name of its own.
  std::unordered_set<std::string> studyNames;
  for (int i = 0; i < study; ++i) studyNames.insert(archiveNameForm(files.document(i)->names().archive()));
  std::vector<char> needed(count, 0);  // 1 to load, 2 the study's own
  for (size_t j = 0; j < count; ++j) {
    if (studyNames.count(archiveNameForm(archived[j].name)) != 0) {
      ++sameNamedCount;
      needed[j] = 2;
    }
  }

  // The templates' chunks leave every document's set, an archived one's too, even where no study
  // document holds them.
  const uint32_t numbers = dictionary->size();
  std::vector<char> leftOutHere(numbers, 0);
  for (size_t id = 0; id < leftOut.size() && id < numbers; ++id) leftOutHere[id] = leftOut[id];
  for (const uint32_t id : templateIds) {
    if (id < numbers) leftOutHere[id] = 1;
  }
  const bool leavesOut = std::find(leftOutHere.begin(), leftOutHere.end(), 1) != leftOutHere.end();
  const TNumberLookup lookup(*dictionary);
  const TArchivedRead read{*archive, archived, lookup, leftOutHere, leavesOut, static_cast<size_t>(gramsSize), pages,
                           threads};

  if (minSimilarity > 0) {
    if (!markReachable(read, sets, study, minSimilarity, needed, error)) return false;
  } else {
    // Every pair gets its report: every archived document is needed.
    for (char& need : needed) {
      if (need == 0) need = 1;
    }
  }
  std::vector<uint32_t> loading;
  for (size_t j = 0; j < count; ++j) {
    if (needed[j] == 1) loading.push_back(static_cast<uint32_t>(j));
  }
  notLoadedCount = static_cast<int64_t>(count) - sameNamedCount - static_cast<int64_t>(loading.size());
  return loadArchived(read, loading, files, sets, shownTexts, error);
}

bool TArchiveStudy::addStudy(const TFiles& files, const std::vector<std::string>& keptTexts,
                             std::vector<std::string>& replaced, size_t& added, std::string& error) {
  std::vector<TArchiveEntry> entries(static_cast<size_t>(std::max(files.size(), 0)));
  const TParallelTasks parallel(threads, entries.size());
  added = 0;
  parallel.run(
      entries.size(),
      [&](size_t task, int) {
        const TDocument& document = *files.document(static_cast<int>(task));
        if (document.names().archived() || document.isTemplate()) return;
        TArchiveEntry& entry = entries[task];
        entry.name = document.names().archive();
        if (document.names().shown() != document.names().given()) entry.student = document.names().shown();
        entry.chunks = distinctChunks(document.text(), gramsSize);
        entry.words = packText(document.text());
        entry.keepText = keepTexts;
        if (keepTexts) entry.text = packText(task < keptTexts.size() ? keptTexts[task] : std::string());
      },
      [&](size_t task) {
        if (entries[task].name.empty()) return;
        if (added != task) entries[added] = std::move(entries[task]);
        ++added;
      });
  entries.resize(added);
  // A file listed twice is one document, whichever separators its names use: the later entry stands.
  std::unordered_map<std::string, size_t> last;
  for (size_t e = 0; e < entries.size(); ++e) last[archiveNameForm(entries[e].name)] = e;
  added = 0;
  for (size_t e = 0; e < entries.size(); ++e) {
    if (last[archiveNameForm(entries[e].name)] != e) continue;
    if (added != e) entries[added] = std::move(entries[e]);
    ++added;
  }
  entries.resize(added);
  const int size = gramsSize;
  const auto hashesOf = [size](const std::string& words) {
    std::vector<uint64_t> hashes;
    for (const auto& chunk : distinctChunks(words, size)) hashes.push_back(chunk.first);
    return hashes;
  };
  if (!archive) archive = TArchive::open(path, true, error);
  return archive && archive->add(settings, entries, hashesOf, replaced, error);
}
