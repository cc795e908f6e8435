// The documents each process has, the log entries gathered after every phase, and the vocabulary
// files brought to process 0.
#include "cluster/share.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "cluster/wire.h"

namespace {

// Vocabulary files go to process 0 in batches of about this many bytes.
constexpr size_t kVocabularyBatch = size_t{16} << 20;

// The documents of files, templates left out: they count as no document of the study.
std::vector<const TDocument*> documentsOf(const TFiles& files) {
  std::vector<const TDocument*> documents;
  for (int i = 0; i < files.size(); ++i) {
    if (!files.document(i)->isTemplate()) documents.push_back(files.document(i));
  }
  return documents;
}

// Which of before are still in files (the phase removes documents, keeping the order).
std::string keptOf(const TFiles& files, const std::vector<const TDocument*>& before) {
  std::string kept(before.size(), '\0');
  size_t next = 0;
  for (size_t i = 0; i < before.size() && next < static_cast<size_t>(files.size()); ++i) {
    if (before[i] == files.document(static_cast<int>(next))) {
      kept[i] = 1;
      ++next;
    }
  }
  return kept;
}

}  // namespace

void TDocumentShare::keep(TFiles& files, TFiles* listing) {
  // Every process lists the documents alike for its own run of them; only process 0's entries about
  // the listing count.
  if (log != nullptr && !group.leads()) logMark = log->getEntries().size();
  const int64_t listed = group.broadcast(files.size());
  if (listed != files.size()) {
    throw std::runtime_error("it lists " + std::to_string(files.size()) + " documents, rank 0 " + std::to_string(listed));
  }
  // Process 0 names the outputs of every document: its own copy of their names.
  if (listing != nullptr) {
    for (int i = 0; i < files.size(); ++i) {
      const TDocument& document = *files.document(i);
      if (!document.isTemplate()) listing->addDocument(std::make_unique<TDocument>(document.names()));
    }
  }
  // Templates come after the documents; the last process keeps them after its run.
  const int64_t count = static_cast<int64_t>(documentsOf(files).size());
  anyTemplate = count < files.size();
  const int rank = group.rank();
  const int ranks = group.size();
  files.keepRange(static_cast<int>(count * rank / ranks),
                  rank == ranks - 1 ? files.size() : static_cast<int>(count * (rank + 1) / ranks));
}

void TDocumentShare::shipLog(const std::string& opening) {
  std::string bytes;
  if (!group.leads() && log != nullptr) {
    TWireWriter out(bytes);
    const std::vector<TLogEntry>& entries = log->getEntries();
    for (size_t i = logMark; i < entries.size(); ++i) {
      if (i == logMark && !opening.empty() && entries[i].level == 1 && entries[i].text == opening) continue;
      out.put<int32_t>(entries[i].level);
      out.putText(entries[i].text);
    }
    logMark = entries.size();
  }
  const std::vector<std::string> gathered = group.gather(bytes);
  if (!group.leads() || log == nullptr) return;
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

TDocumentShare::TLeft TDocumentShare::gather(const TFiles& files, TFiles* listing,
                                            const std::vector<const TDocument*>& before, const std::string& opening) {
  shipLog(opening);
  std::string mine;
  TWireWriter(mine).put<int32_t>(files.size() - static_cast<int32_t>(documentsOf(files).size()));
  mine += keptOf(files, before);
  const std::vector<std::string> flags = group.allGather(mine);
  const int ranks = group.size();
  std::vector<int32_t> first(static_cast<size_t>(ranks) + 1, 0);
  TLeft left;
  int32_t listed = 0;
  for (int r = 0; r < ranks; ++r) {
    TWireReader in(flags[static_cast<size_t>(r)]);
    left.templates += in.get<int32_t>();
    const std::string_view kept = in.getBytes(flags[static_cast<size_t>(r)].size() - sizeof(int32_t));
    first[static_cast<size_t>(r) + 1] =
        first[static_cast<size_t>(r)] + static_cast<int32_t>(std::count(kept.begin(), kept.end(), '\1'));
    if (listing != nullptr) {
      // Removed from the back, so that the places still to be looked at stay where they were.
      for (size_t i = kept.size(); i-- > 0;) {
        if (!kept[i]) listing->remove(listed + static_cast<int>(i));
      }
      listed += first[static_cast<size_t>(r) + 1] - first[static_cast<size_t>(r)];
    }
  }
  firstOfRank = std::move(first);
  left.documents = total();
  return left;
}

int TDocumentShare::rankOf(int32_t document) const {
  return static_cast<int>(std::upper_bound(firstOfRank.begin(), firstOfRank.end(), document) - firstOfRank.begin()) - 1;
}

void sendVocabularies(TProcessGroup& group, int count, const std::function<TChunkRecords(int)>& records) {
  std::string batch;
  int32_t inBatch = 0;
  const auto flush = [&] {
    std::string message;
    TWireWriter(message).put<int32_t>(inBatch);
    message += batch;
    group.sendToLeader(message);
    batch.clear();
    inBatch = 0;
  };
  for (int d = 0; d < count; ++d) {
    TWireWriter out(batch);
    const TChunkRecords list = records(d);
    out.put<uint32_t>(static_cast<uint32_t>(list.size()));
    for (const auto& [chunk, occurrences] : list) {
      out.putText(chunk);
      out.put<int32_t>(occurrences);
    }
    ++inBatch;
    if (batch.size() >= kVocabularyBatch) flush();
  }
  if (inBatch > 0) flush();
  flush();  // an empty batch: the last
}

void receiveVocabularies(TProcessGroup& group, int count, const std::function<TChunkRecords(int)>& records,
                         const std::function<void(const TChunkRecords&)>& save) {
  for (int d = 0; d < count; ++d) save(records(d));
  TChunkRecords list;
  for (int r = 1; r < group.size(); ++r) {
    for (;;) {
      const std::string message = group.receiveFrom(r);
      TWireReader in(message);
      const int32_t documents = in.get<int32_t>();
      if (documents == 0) break;
      for (int32_t k = 0; k < documents; ++k) {
        list.clear();
        for (uint32_t c = in.get<uint32_t>(); c > 0; --c) {
          const std::string_view chunk = in.getText();
          list.emplace_back(chunk, in.get<int32_t>());
        }
        save(list);
      }
    }
  }
}
