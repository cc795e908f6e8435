// Benchmarks: preprocessing and extraction in MB/s on generated essays, and a mode-3 study of a
// few hundred documents written to and read from a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "context/environment.h"
#include "corpus.h"
#include "documents/files.h"
#include "grams/extract.h"
#include "preproc/preproc.h"
#include "run/study.h"

namespace fs = std::filesystem;

namespace {

struct TempFolder {
  TempFolder() : path(fs::temp_directory_path() / ("txbench-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path path;
};

// A text with a letter in about 30 accented, as Portuguese or French essays have them; precomposed,
// as word processors write them.
std::string accented(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  size_t vowels = 0;
  for (const char c : text) {
    if ((c == 'e' || c == 'a') && ++vowels % 8 == 0) {
      out += c == 'e' ? "\xC3\xA9" : "\xC3\xA3";
      continue;
    }
    out += c;
  }
  return out;
}

// range(0): MB of text; range(1): 0 bytes, 1 decoded (textEncoding=utf-8); range(2): 1 for the
// accented text.
void preProcessText(benchmark::State& state) {
  TempFolder temp;
  TKeyValueFile store;
  store.setValue("languageFileName", writeLists(temp.path).string());
  for (const char* key : {"removePontuation", "removeNumbers", "lowerCase", "removeStopWords"}) store.setValue(key, "1");
  if (state.range(1) == 1) store.setValue("textEncoding", "utf-8");
  // The stage logs as it goes, which needs a run in progress.
  TEnvironment environment(store);
  TLog log;
  environment.log = &log;
  const TScopedEnvironment installed(environment);
  TPreProcDoc preProc;
  preProc.configure(environment.config);
  std::string text = generateText(static_cast<size_t>(state.range(0)) << 20, 1);
  if (state.range(2) == 1) text = accented(text);
  TFiles files;
  files.addFile("doc.txt", "bench");
  for (auto _ : state) {
    state.PauseTiming();
    files.document(0)->setText(text);
    state.ResumeTiming();
    preProc.preProcessAll(files);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(preProcessText)->Args({8, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(preProcessText)->Args({8, 1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(preProcessText)->Args({8, 0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(preProcessText)->Args({8, 1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(preProcessText)->Args({100, 0, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

void extractChunks(benchmark::State& state) {
  const std::string text = generateText(static_cast<size_t>(state.range(0)) << 20, 2);
  TExtractGrams extract;
  extract.gramsSize = 3;
  for (auto _ : state) {
    TDocument document("doc.txt", "bench");
    document.setText(text);
    benchmark::DoNotOptimize(extract.extractDocument(&document));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(extractChunks)->Arg(8)->Unit(benchmark::kMillisecond);

// A whole study: load, preprocess, extract, compare every pair, save every file and the log.
void studyMode3(benchmark::State& state) {
  TempFolder temp;
  const int documents = static_cast<int>(state.range(0));
  fs::create_directories(temp.path / "docs");
  fs::create_directories(temp.path / "out");
  std::ofstream config(temp.path / "study.cfg", std::ios::binary);
  config << "languageFileName=" << writeLists(temp.path).string() << "\n"
         << "saveLogIn=" << (temp.path / "out").string() << "\n"
         << "dirVocabularies=" << (temp.path / "out").string() << "\n"
         << "dirReports=" << (temp.path / "out").string() << "\n"
         << "collusionMode=3\ngramsSize=3\nremovePontuation=1\nremoveNumbers=1\nlowerCase=1\nremoveStopWords=1\n";
  for (int i = 0; i < documents; ++i) {
    const fs::path path = temp.path / "docs" / ("essay" + std::to_string(i) + ".txt");
    std::ofstream(path, std::ios::binary) << generateText(3000, 100 + static_cast<unsigned>(i) % 40);
    config << "file" << i + 1 << "=" << path.string() << "\n";
  }
  config.close();
  for (auto _ : state) {
    TLog log;
    TStudy study;
    if (!study.run((temp.path / "study.cfg").string(), &log)) state.SkipWithError("study failed");
  }
  state.counters["pairs"] = documents * (documents - 1) / 2.0;
}
BENCHMARK(studyMode3)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
