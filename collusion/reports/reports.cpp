// Saving each pair report with its shared-chunk vocabulary.
#include "reports/reports.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

#include "base/fileio.h"
#include "base/paths.h"
#include "base/filestatus.h"
#include "base/textwriter.h"
#include "base/parallel.h"
#include "context/logging.h"
#include "context/progress.h"

void TReports::configure(const TConfig& config) {
  dirReports = config.dirReports;
  dirVocabularies = config.dirVocabularies;
  threadCount = config.threads;
}

std::string TReports::pairVocabularyPath(const TReport& report) const {
  return joinPath(dirVocabularies,
                  nameBeforeLastDot(report.file1Name()) + "-" + nameBeforeLastDot(report.file2Name()) + ".voc");
}

namespace {

// A pair vocabulary of at most this many bytes is formatted ahead with its pair; a larger one is
// formatted by its writer through the writer's bounded buffer, so that three batches in flight
// never hold more than a few megabytes.
constexpr size_t kFormattedAhead = 4096;

// One pair on its way to its files.
struct TPairOutput {
  TReportGrams report;
  std::vector<std::string_view> chunks;
  std::string reportBytes;      // the report file as written, line ends included
  std::string vocabularyBytes;  // the pair vocabulary file as written, when formatted ahead
  bool vocabularyFormatted = false;
  std::string reportPath;
  std::string vocabularyPath;
  bool reportSaved = false;
  bool vocabularySaved = false;
  // Outputs lost while writing each file, recorded for the run in pair order, whichever writer
  // wrote the file.
  std::vector<std::string> reportLost;
  std::vector<std::string> vocabularyLost;
  TLogBuffer log;
  // Entries of the vocabulary's name, claimed ahead: they follow those of the report's write.
  TLogBuffer vocabularyLog;
};

void describe(const TFiles& files, const TChunkSets& sets, const TPairResult& pair, TPairOutput& out) {
  out.report.setFile1Name(files.document(pair.first)->names().output());
  out.report.setFile2Name(files.document(pair.second)->names().output());
  out.report.setChunksInDoc1(pair.chunks1);
  out.report.setChunksInDoc2(pair.chunks2);
  out.report.setCommonChunks(pair.common);
  out.report.setSimilarity(static_cast<double>(pair.similarity) / 10000);
  sharedChunks(sets.sets[static_cast<size_t>(pair.first)], sets.sets[static_cast<size_t>(pair.second)], *sets.dictionary,
               out.chunks);
  const std::string text = formatReport(out.report);
  out.reportBytes.clear();
  for (const char c : text) {
    if (c == '\n') out.reportBytes += '\r';
    out.reportBytes += c;
  }
  out.vocabularyFormatted = formatSingleChunks(out.chunks, out.vocabularyBytes, kFormattedAhead) <= kFormattedAhead;
  out.reportSaved = out.vocabularySaved = false;
}

// Writes bytes whole as the file name in folder.
bool saveBytes(const TOutputFolder& folder, const std::string& name, std::string_view bytes) {
  TTextWriter writer;
  if (!writer.open(folder, name)) return false;
  writer.writeRaw(bytes);
  return writer.close();
}

// The name of a claimed path in its folder: claiming only ever changes the name.
std::string nameIn(const TOutputFolder& folder, const std::string& path) {
  return path.substr(std::min(folder.prefix().size(), path.size()));
}

// The batches on their way: step k describes batch k, writes the reports of batch k - 1 and the
// vocabularies of batch k - 2, so that three stages run at once on threads of their own. Names are
// claimed and log entries made in pair order.
class TSaveSteps {
 public:
  TSaveSteps(const TFiles& files, const TChunkSets& sets, const std::vector<TPairResult>& pairs,
             const std::string& dirReports, const std::string& dirVocabularies,
             std::function<std::string(const TReport&)> vocabularyPath)
      : files(files),
        sets(sets),
        pairs(pairs),
        dirReports(dirReports),
        vocabularyPath(std::move(vocabularyPath)),
        reportsFolder(dirReports + kPathSeparator, true),
        vocabulariesFolder(dirVocabularies + kPathSeparator, true) {}

  // Runs step with batches of batch pairs on threads (1 or 3), the outcome in saved.
  void run(size_t step, size_t batch, const TParallelTasks& parallel, TSavedReports& saved) {
    const size_t count = pairs.size();
    const size_t start = step * batch;
    TBatch& next = batches[step % 3];
    TBatch& current = batches[(step + 2) % 3];
    TBatch& previous = batches[(step + 1) % 3];
    next.size = start < count ? std::min(batch, count - start) : 0;
    if (step < 1) current.size = 0;
    if (step < 2) previous.size = 0;
    if (next.pairs.size() < next.size) next.pairs.resize(next.size);
    // Each writer keeps to its own folder until that is done, then takes what is left of the
    // other's, so that neither waits idle for the step to end.
    current.taken = 0;
    previous.taken = 0;
    parallel.run(3, [&](size_t task, int) {
      if (task == 0) {
        describeBatch(next, start);
      } else if (task == 1) {
        writeReports(current);
        writeVocabularies(previous);
      } else {
        writeVocabularies(previous);
        writeReports(current);
      }
    }, [](size_t) {});
    settleVocabularies(previous, start - 2 * batch, saved);
    settleReports(current);
  }

 private:
  struct TBatch {
    std::vector<TPairOutput> pairs;
    size_t size = 0;
    std::atomic<size_t> taken{0};
  };

  void describeBatch(TBatch& batch, size_t start) {
    for (size_t i = 0; i < batch.size; ++i) {
      TPairOutput& pair = batch.pairs[i];
      describe(files, sets, pairs[start + i], pair);
      pair.reportPath = claimOutput(joinPath(dirReports, pair.report.fileName()), pair.log);
      pair.vocabularyPath = claimOutput(vocabularyPath(pair.report), pair.vocabularyLog);
    }
  }

  void writeReports(TBatch& batch) {
    TCapturedOutputFailures lost;
    for (size_t i; (i = batch.taken.fetch_add(1)) < batch.size;) {
      TPairOutput& pair = batch.pairs[i];
      pair.reportSaved = saveBytes(reportsFolder, nameIn(reportsFolder, pair.reportPath), pair.reportBytes);
      pair.reportLost = lost.take();
    }
  }

  void writeVocabularies(TBatch& batch) {
    TCapturedOutputFailures lost;
    for (size_t i; (i = batch.taken.fetch_add(1)) < batch.size;) {
      TPairOutput& pair = batch.pairs[i];
      if (!pair.reportSaved) continue;
      const std::string name = nameIn(vocabulariesFolder, pair.vocabularyPath);
      pair.vocabularySaved = pair.vocabularyFormatted ? saveBytes(vocabulariesFolder, name, pair.vocabularyBytes)
                                                      : saveSingleChunks(vocabulariesFolder, name, pair.chunks) >= 0;
      pair.vocabularyLost = lost.take();
    }
  }

  // The batch is done: its entries made, its pairs counted from first on.
  void settleVocabularies(TBatch& batch, size_t first, TSavedReports& saved) {
    for (size_t i = 0; i < batch.size; ++i) {
      TPairOutput& pair = batch.pairs[i];
      for (const std::string& path : pair.vocabularyLost) recordOutputFailure(path);
      pair.vocabularyLost.clear();
      // The pair still counts as saved, but a lost vocabulary file must not pass unnoticed.
      if (pair.reportSaved && !pair.vocabularySaved) pair.log.warning("warning_vocabulary_not_saved", pair.vocabularyPath);
      pair.log.flush();
      if (pair.reportSaved) {
        ++saved.written;
        saved.reportWritten[first + i] = 1;
      }
      progressAdvance();
    }
  }

  void settleReports(TBatch& batch) {
    for (size_t i = 0; i < batch.size; ++i) {
      TPairOutput& pair = batch.pairs[i];
      for (const std::string& path : pair.reportLost) recordOutputFailure(path);
      pair.reportLost.clear();
      if (!pair.reportSaved) pair.log.warning("warning_report_not_saved", pair.report.file1Name() + pair.report.file2Name());
      pair.log.append(pair.vocabularyLog);
      // Without its report a pair gets no vocabulary file; one of an earlier run under its name
      // must not pass for this run's.
      if (!pair.reportSaved && pathExists(pair.vocabularyPath)) recordOutputFailure(pair.vocabularyPath);
    }
  }

  const TFiles& files;
  const TChunkSets& sets;
  const std::vector<TPairResult>& pairs;
  const std::string& dirReports;
  const std::function<std::string(const TReport&)> vocabularyPath;
  // Held open: every file is made and named in the folder without walking its path again, and in
  // the folder the path named now, whatever is done to the path during the phase.
  const TOutputFolder reportsFolder;
  const TOutputFolder vocabulariesFolder;
  TBatch batches[3];
};

}  // namespace

TSavedReports TReports::saveAll(const TFiles& files, const TChunkSets& sets, const TComparison& comparison) {
  TSavedReports saved;
  if (dirReports.empty()) return saved;
  const size_t count = comparison.pairs.size();
  saved.reportWritten.assign(count, 0);
  saved.written = 0;
  // Writers in one folder only wait for each other: a shared folder gets one writer, and its
  // files are written one pair at a time in the order they always were.
  const bool apart = pathKey(dirReports) != pathKey(dirVocabularies);
  const size_t batch = apart ? 1024 : 1;
  const TParallelTasks parallel(apart && threadCount != 1 ? 3 : 1);
  TSaveSteps steps(files, sets, comparison.pairs, dirReports, dirVocabularies,
                   [this](const TReport& report) { return pairVocabularyPath(report); });
  progressStart("files written", static_cast<int32_t>(count));
  const size_t stepCount = (count + batch - 1) / batch + 2;
  for (size_t step = 0; step < stepCount; ++step) steps.run(step, batch, parallel, saved);
  progressEnd();
  return saved;
}
