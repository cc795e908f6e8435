// The cluster's phases over MPI, and the loop the other processes serve studies in.
#include "mpi/clusterphases.h"

#include <cstdlib>

#include "context/logging.h"

namespace {

// Runs one study across MPI processes in step: process 0 announces it by broadcast, the others
// leave their waiting loop, and all go through the same phases in the same order. The phases
// exchange messages, so a process that skipped one would leave the rest waiting. number keeps the
// global numbering in a member that compare uses and then clears, so number has to come first.
// Process 0 also holds the listing of the whole study, which names the saved vocabularies.
enum : int64_t { kRelease = 0, kStudy = 1 };

bool sharedOut(const TConfig& config) {
  return (config.collusionMode == 2 || config.collusionMode == 3) && config.archive.empty() &&
         config.summaryFile.empty() && config.htmlReport.empty() && config.groupsFile.empty();
}

// TXCOLLUSION_MPI_PASS_BYTES, the bytes a pass sends from the process that sends most; process 0's
// holds. 0 when not set.
int64_t passBytesSetting() {
  // strtoll stops at the first character that is no digit: 16M gives 16, and text without a
  // leading number gives 0, the same as unset.
  const char* given = std::getenv("TXCOLLUSION_MPI_PASS_BYTES");
  return given != nullptr ? std::strtoll(given, nullptr, 10) : 0;
}

}  // namespace

TClusterPhases::TClusterPhases(TExchange& exchange, const TConfig& config, TLog* log)
    : exchange(exchange), config(config), documents(exchange, log), passBytes(passBytesSetting()) {}

void TClusterPhases::share(TFiles& files) {
  study.configure(config);
  documents.keep(files, exchange.leads() ? &study : nullptr);
}

TLeft TClusterPhases::gathered(TFiles& files, const std::vector<const TDocument*>& before, const std::string& opening) {
  const TDocumentShare::TLeft left = documents.gather(files, exchange.leads() ? &study : nullptr, before, opening);
  return TLeft{left.documents, left.templates};
}

bool TClusterPhases::filesPresent(const TFiles& files) {
  // One process's vanished file ends the study before any document is cut, as it does in one process.
  const std::string present(1, files.allFilesExist() ? '\1' : '\0');
  // Every process joins the gather, even one whose own file is gone, and all read the same flags,
  // so all return the same answer.
  for (const std::string& flag : exchange.allGather(present)) {
    if (flag != std::string(1, '\1')) return false;
  }
  return true;
}

TNumbered TClusterPhases::number(TChunkSets sets, std::vector<TChunkSet> templates) {
  TNumberingRules rules;
  rules.documents = documents.total();
  rules.maxShare = config.maxDocumentShare;
  rules.templatesListed = documents.templatesListed();
  rules.passBytes = passBytes;
  global = numberGlobally(exchange, sets, templates, rules);
  TNumbered numbered;
  numbered.sets = std::move(sets);
  numbered.templatesRead = global.templatesRead > 0;
  numbered.leftOut.fromTemplates = global.fromTemplates;
  numbered.leftOut.tooCommon = global.tooCommon;
  return numbered;
}

TFoundPairs TClusterPhases::compare(const TFiles&, const TChunkSets& sets) {
  TPairRules rules;
  rules.collusionMode = config.collusionMode;
  rules.minSimilarity = config.minSimilarity;
  rules.threads = config.threads;
  rules.passBytes = passBytes;
  TClusterPairs pairs = findPairs(exchange, documents, sets, global, rules);
  // The numbering is spent once the pairs are found. Clearing it drops the data before the
  // reports, and another compare would need number again.
  global = TGlobalChunks();
  TFoundPairs found;
  found.comparison = std::move(pairs.comparison);
  if (exchange.leads()) found.reportSets = std::move(pairs.shared);
  return found;
}

int TClusterPhases::saveVocabularies(TFiles& files, const TChunkSets& sets) {
  const auto records = [&](int d) { return sets.sets[static_cast<size_t>(d)].records(*sets.dictionary); };
  if (!exchange.leads()) {
    sendVocabularies(exchange, files.size(), records);
    return 0;
  }
  int saved = 0;
  int32_t next = 0;
  receiveVocabularies(exchange, files.size(), records, [&](const TChunkRecords& list) {
    // next advances for each list received, saved or not, so a failed save does not shift later
    // vocabularies onto the wrong document.
    const TDocument& document = *study.document(next++);
    if (saveChunkRecords(config.dirVocabularies, document, list)) {
      ++saved;
    } else {
      logWarning("warning_vocabulary_not_saved", document.fullPath());
    }
  });
  return saved;
}

TStudy::TMakePhases clusterPhases(TExchange& exchange) {
  return [&exchange](const TConfig& config) -> std::unique_ptr<TStudyPhases> {
    // Decided before the broadcast: a study that is not shared out announces nothing, and the
    // other processes stay in their loop.
    if (!sharedOut(config)) return std::make_unique<TLocalPhases>(config);
    exchange.broadcast(kStudy);
    TEnvironment& environment = *currentEnvironment;
    if (config.isToshowLog && environment.log != nullptr) {
      environment.log->info("Processes (MPI ranks): " + std::to_string(exchange.size()));
    }
    return std::make_unique<TClusterPhases>(exchange, config, environment.log);
  };
}

void serveStudies(const std::string& configPath, TExchange& exchange) {
  // The loop goes by the value process 0 broadcasts, not by the kRelease passed here.
  while (exchange.broadcast(kRelease) == kStudy) {
    TKeyValueFile store;
    store.load(configPath);
    TEnvironment environment(store);
    const TScopedEnvironment installed(environment);
    TLog log;
    environment.log = &log;
    TClusterPhases phases(exchange, environment.config, &log);
    runStudyDocuments(store, phases, nullptr);
  }
}

// Answers the broadcast that serveStudies waits in between studies; sent during a study, it would
// meet some other exchange.
void releaseProcesses(TExchange& exchange) { exchange.broadcast(kRelease); }
