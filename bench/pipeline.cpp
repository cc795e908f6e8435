// Preprocessing and extraction of a whole document set on every thread, each phase timed on its
// own: the documents named one path a line in the file TX_BENCH_DOCUMENTS, with the lists file
// TX_BENCH_LISTS, or else 1,000 generated essays of about 5 kB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "context/environment.h"
#include "corpus.h"
#include "documents/files.h"
#include "grams/extract.h"
#include "log/log.h"
#include "preproc/preproc.h"

namespace fs = std::filesystem;

namespace {

// The document set with every text loaded, and a run context for the stages' log entries.
class TDocumentSet {
 public:
  // The settings have to be in store before the environment is made from it, which is why
  // environment is optional and filled late. Generated essays are written to disk and loaded like
  // listed ones, so both sources take the same path.
  TDocumentSet() : folder(fs::temp_directory_path() / ("txbench-set-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(folder);
    const char* listed = std::getenv("TX_BENCH_DOCUMENTS");
    const char* lists = std::getenv("TX_BENCH_LISTS");
    store.setValue("languageFileName", lists != nullptr ? std::string(lists) : writeLists(folder).string());
    for (const char* key : {"removePontuation", "removeNumbers", "lowerCase", "removeStopWords"}) store.setValue(key, "1");
    std::vector<fs::path> paths;
    if (listed != nullptr) {
      std::ifstream list(listed);
      for (std::string line; std::getline(list, line);) {
        if (!line.empty()) paths.emplace_back(line);
      }
    } else {
      for (unsigned i = 0; i < 1000; ++i) {
        paths.push_back(folder / ("essay" + std::to_string(i) + ".txt"));
        std::ofstream(paths.back(), std::ios::binary) << generateText(5000, 100 + i);
      }
    }
    environment.emplace(store);
    environment->log = log.get();
    for (const fs::path& path : paths) {
      files.addFile(path.filename().string(), path.parent_path().string());
      TDocument* document = files.document(files.size() - 1);
      if (!document->load()) continue;
      texts.push_back(document->text());
      bytes += texts.back().size();
    }
  }
  // The set is a static, so the folder goes only when the program exits.
  ~TDocumentSet() { fs::remove_all(folder); }

  // The stages log per document: a log per round keeps the rounds alike.
  void freshLog() {
    // The environment holds a plain pointer, and this assignment destroys the log it points to, so
    // the pointer must be renewed before any stage logs again.
    log = std::make_unique<TLog>();
    environment->log = log.get();
  }

  fs::path folder;
  TKeyValueFile store;
  // Declared before environment and therefore destroyed after it, so the environment's pointer to
  // the log stays valid to the end.
  std::unique_ptr<TLog> log = std::make_unique<TLog>();
  std::optional<TEnvironment> environment;
  TFiles files;
  // The texts as loaded, kept apart from the documents so that each round can start from the same
  // input.
  std::vector<std::string> texts;
  int64_t bytes = 0;
};

// Built on the first call and shared by both benchmarks, so the loading is done once, however
// often the library calls them to settle on an iteration count.
TDocumentSet& documentSet() {
  static TDocumentSet set;
  return set;
}

void preprocessSet(benchmark::State& state) {
  TDocumentSet& set = documentSet();
  const TScopedEnvironment installed(*set.environment);
  // A copy, so that the thread count of one run does not carry over into the shared set.
  TConfig config = set.environment->config;
  config.threads = static_cast<int>(state.range(0));
  TPreProcDoc preProc;
  preProc.configure(config);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < set.texts.size(); ++i) set.files.document(static_cast<int>(i))->setText(set.texts[i]);
    set.freshLog();
    state.ResumeTiming();
    preProc.preProcessAll(set.files);
  }
  state.SetBytesProcessed(state.iterations() * set.bytes);
}
// Wall-clock time, because by default the library goes by the CPU time of the calling thread,
// which leaves out work done on other threads.
BENCHMARK(preprocessSet)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void extractSet(benchmark::State& state) {
  TDocumentSet& set = documentSet();
  const TScopedEnvironment installed(*set.environment);
  TPreProcDoc preProc;
  preProc.configure(set.environment->config);
  std::vector<std::string> preprocessed;
  // Made here from the loaded texts, so the result does not depend on whether preprocessSet ran
  // first or what it left in the set's documents.
  for (const std::string& text : set.texts) preprocessed.push_back(preProc.normalise(text, nullptr));
  for (auto _ : state) {
    state.PauseTiming();
    TFiles files;
    for (size_t i = 0; i < preprocessed.size(); ++i) {
      const TDocument* source = set.files.document(static_cast<int>(i));
      files.addFile(source->fileName(), source->directory());
      files.document(static_cast<int>(i))->setText(preprocessed[i]);
    }
    set.freshLog();
    TExtractGrams extract;
    extract.configure(set.environment->config);
    // Set after configure, so that the benchmark's argument has the last word on the number of
    // threads.
    extract.threadCount = static_cast<int>(state.range(0));
    state.ResumeTiming();
    benchmark::DoNotOptimize(extract.extractAll(files));
    state.PauseTiming();
    // The set's numbers and dictionary go outside the timing.
    files = TFiles();
    state.ResumeTiming();
  }
  // Counts the bytes as loaded, not as preprocessed, so this rate and that of preprocessSet share
  // one basis.
  state.SetBytesProcessed(state.iterations() * set.bytes);
}
BENCHMARK(extractSet)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
