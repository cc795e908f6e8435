// The class layout: one page for every pair, a text file per document and a marks file per first
// document, and the index in pages of rows.
#include "pages/classpages.h"

#include <algorithm>
#include <atomic>

#include "base/fileio.h"
#include "base/filestatus.h"
#include "base/parallel.h"
#include "base/paths.h"
#include "base/textwriter.h"
#include "context/logging.h"
#include "context/progress.h"
#include "pages/classfiles.h"
#include "pages/classindex.h"

namespace {

// The names the layout's files got, claimed in an order of their own: index pages, the page,
// then texts and marks as first needed.
struct TClassNames {
  std::vector<std::string> indexPaths;
  std::string viewerPath;
  std::vector<std::string> textPaths;   // per document; empty when no page shows it
  std::vector<std::string> marksPaths;  // per document; empty when it is first in no pair shown
  std::vector<size_t> textTask;         // per document, the first task to show it, which writes it
};

TClassNames claimNames(const TResults& results, const TPageSettings& settings, const TPageWork& work) {
  TClassNames names;
  for (size_t page = 0; page < indexPageCount(results.order.size()); ++page) {
    names.indexPaths.push_back(claimOutput(joinPath(settings.folder, indexPageName(page))));
  }
  names.viewerPath = claimOutput(joinPath(settings.folder, "pair.html"));
  const size_t documentCount = results.documents.size();
  names.textPaths.resize(documentCount);
  names.marksPaths.resize(documentCount);
  names.textTask.assign(documentCount, SIZE_MAX);
  for (size_t task = 0; task < work.pagePairs.size(); ++task) {
    const TPairResult& pair = results.pairs[work.pagePairs[task]];
    if (!results.reported[work.pagePairs[task]]) continue;
    for (const int32_t document : {pair.first, pair.second}) {
      const size_t d = static_cast<size_t>(document);
      if (names.textTask[d] != SIZE_MAX) continue;
      names.textTask[d] = task;
      names.textPaths[d] = claimOutput(joinPath(settings.folder, "text-" + std::to_string(document + 1) + ".js"));
    }
    std::string& marks = names.marksPaths[static_cast<size_t>(pair.first)];
    if (marks.empty()) {
      marks = claimOutput(joinPath(settings.folder, "marks-" + std::to_string(pair.first + 1) + ".js"));
    }
  }
  return names;
}

// What the page says the same for every pair, with the files that got another name than usual.
TClassViewer classViewer(const TResults& results, const TClassNames& names) {
  TClassViewer viewer;
  viewer.leftOutChunks = results.leftOutChunks.size();
  viewer.minPassageWords = results.notes.minPassageWords;
  for (size_t d = 0; d < results.documents.size(); ++d) {
    const std::string number = std::to_string(d + 1);
    if (!names.textPaths[d].empty() && fileNameOf(names.textPaths[d]) != "text-" + number + ".js") {
      viewer.renamed.emplace_back("text-" + number + ".js", fileNameOf(names.textPaths[d]));
    }
    if (!names.marksPaths[d].empty() && fileNameOf(names.marksPaths[d]) != "marks-" + number + ".js") {
      viewer.renamed.emplace_back("marks-" + number + ".js", fileNameOf(names.marksPaths[d]));
    }
  }
  return viewer;
}

bool writeViewer(const std::string& path, const TClassViewer& viewer) {
  TTextWriter writer;
  if (!writer.open(path)) return false;
  writer.write(classViewerPage(viewer));
  return writer.close();
}

// Writes the index pages; false when one could not be written.
bool writeClassIndex(const TResults& results, const std::vector<std::string>& paths,
                     const std::vector<std::string>& pages, bool folderMissing) {
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(fileNameOf(path));
  for (size_t page = 0; page < paths.size(); ++page) {
    if (writeClassIndexPage(paths[page], page, names, results, pages)) continue;
    if (!folderMissing) logWarning("warning_html_not_written", paths[page]);
    return false;
  }
  return true;
}

// A pair's marks on their way from a worker, and the text files its task wrote.
struct TClassPageResult {
  std::string marks;
  std::vector<std::string> lost;
  std::vector<std::string> textsLost;
};

// The pairs' marks and the texts as they are written: what the workers and the emitting thread share.
struct TClassPagesRun {
  const TResults& results;
  const TPageSettings& settings;
  TPageWork& work;
  const TClassNames& names;
  std::vector<size_t> rankOf;  // per pair position, its rank
  const std::string viewerName;
  const TOutputFolder folder;
  THandOver<TClassPageResult> handOver;
  std::vector<std::string> pages;  // per pair position, its page's address once its marks are written
  TPagesWritten outcome;
  // Set by the calling thread once the folder is found gone; workers then stop.
  std::atomic<bool> folderMissing{false};
  // The marks of the pairs of one first document, gathered in pair order and written when the
  // next first document begins (pairs come in pair order, so a first document's pairs are together).
  int32_t marksOf = -1;
  std::string marks;
  std::vector<size_t> marked;

  TClassPagesRun(const TResults& results, const TPageSettings& settings, TPageWork& work, const TClassNames& names)
      : results(results),
        settings(settings),
        work(work),
        names(names),
        rankOf(results.pairs.size()),
        viewerName(fileNameOf(names.viewerPath)),
        folder(settings.folder + kPathSeparator, true),
        pages(results.pairs.size()) {
    for (size_t rank = 0; rank < results.order.size(); ++rank) rankOf[results.order[rank]] = rank;
  }

  // Without the folder no file can be written: one warning is enough.
  void lose(const std::string& path) {
    folderMissing = !pathExists(settings.folder);
    if (!folderMissing) logWarning("warning_html_not_written", path);
    outcome.complete = false;
  }

  void writeMarks() {
    if (marksOf < 0 || folderMissing) return;
    const std::string& path = names.marksPaths[static_cast<size_t>(marksOf)];
    if (writeScriptFile(folder, path, marks)) {
      for (const size_t i : marked) {
        const TPairResult& pair = results.pairs[i];
        pages[i] = viewerName + "#" + std::to_string(pair.first + 1) + "-" + std::to_string(pair.second + 1);
      }
      outcome.pairsShown += marked.size();
    } else {
      lose(path);
    }
    marksOf = -1;
    marks.clear();
    marked.clear();
  }

  // On a worker: task's pair's marks, and the texts of the documents it is the first to show.
  void makeMarks(size_t task) {
    const size_t i = work.pagePairs[task];
    if (!results.reported[i] || folderMissing.load()) return;
    const TPairResult& pair = results.pairs[i];
    TClassPageResult out;
    const std::shared_ptr<const TShownDocument> first = work.documents.get(pair.first, work.useOf[task]);
    const std::shared_ptr<const TShownDocument> second = work.documents.get(pair.second, work.useOf[task]);
    const TPassagePair passages = findPassages(first->match, first->bytes, second->match, second->bytes, work.rules);
    out.marks = classPairMarks(pair, fileNameOf(names.indexPaths[rankOf[i] / kIndexRowsPerPage]), *first, *second,
                               passages);
    TCapturedOutputFailures lost;
    for (const auto& [document, shown] : {std::pair(pair.first, first.get()), std::pair(pair.second, second.get())}) {
      const size_t d = static_cast<size_t>(document);
      if (names.textTask[d] != task) continue;
      const std::string& name = results.documents[d].displayName;
      if (!writeScriptFile(folder, names.textPaths[d], classTextScript(document, name, *shown))) {
        out.textsLost.push_back(names.textPaths[d]);
      }
    }
    out.lost = lost.take();
    handOver.put(task, std::move(out));
  }

  // On the calling thread, in task order: lost texts said, the marks gathered into their file.
  void emitMarks(size_t task) {
    const size_t i = work.pagePairs[task];
    TClassPageResult out = handOver.take(task);
    if (folderMissing) return;
    progressAdvance();
    if (!results.reported[i]) return;
    for (const std::string& path : out.lost) recordOutputFailure(path);
    for (const std::string& path : out.textsLost) {
      folderMissing = !pathExists(settings.folder);
      if (folderMissing) return;
      logWarning("warning_html_not_written", path);
      outcome.complete = false;
    }
    if (results.pairs[i].first != marksOf) {
      writeMarks();
      marksOf = results.pairs[i].first;
    }
    marks += out.marks;
    marked.push_back(i);
  }
};

TPassageRules classRules(const TResults& results) {
  TPassageRules rules;
  rules.minWords = static_cast<size_t>(results.notes.minPassageWords);
  rules.distinctNeighbours = true;
  return rules;
}

}  // namespace

TPagesWritten writeClassPages(const TResults& results, const TPageSettings& settings) {
  const std::unique_ptr<TPageWork> work = pageWork(results, settings, classRules(results), true);
  const TClassNames names = claimNames(results, settings, *work);
  bool viewerWritten = true;
  bool folderMissing = false;
  if (!work->pagePairs.empty() && !writeViewer(names.viewerPath, classViewer(results, names))) {
    viewerWritten = false;
    folderMissing = !pathExists(settings.folder);
    if (!folderMissing) logWarning("warning_html_not_written", names.viewerPath);
  }
  TClassPagesRun run(results, settings, *work, names);
  run.outcome.complete = viewerWritten;
  run.folderMissing = folderMissing;
  const size_t tasks = work->pagePairs.size();
  const TParallelTasks parallel(settings.threads, tasks);
  progressStart("pages written", static_cast<int64_t>(tasks));
  parallel.run(
      tasks, [&](size_t task, int) { run.makeMarks(task); }, [&](size_t task) { run.emitMarks(task); });
  run.writeMarks();
  progressEnd();
  if (run.folderMissing) logWarning("warning_html_not_written", names.viewerPath);
  if (!writeClassIndex(results, names.indexPaths, run.pages, run.folderMissing.load())) {
    run.outcome.complete = false;
    return run.outcome;
  }
  run.outcome.indexPath = names.indexPaths.front();
  return run.outcome;
}
