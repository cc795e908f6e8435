// The page-per-pair layout: each page holds both documents with their shared passages marked.
#include "pages/pairpages.h"

#include <algorithm>
#include <atomic>

#include "base/fileio.h"
#include "base/filestatus.h"
#include "base/parallel.h"
#include "base/paths.h"
#include "base/textwriter.h"
#include "context/logging.h"
#include "context/progress.h"
#include "pages/assets.h"
#include "pages/html.h"
#include "results/figures.h"

namespace {

// First strong isolate and pop directional isolate: <bdi> for the title, which holds no markup.
const char* const kIsolate = "\xE2\x81\xA8";
const char* const kEndIsolate = "\xE2\x81\xA9";

// The name depends on the two document positions alone, so makePage and emitPage arrive at the
// same one separately. The pair {0, 1} gives "pair-1-2.html".
std::string pageName(const TPairResult& pair) {
  return "pair-" + std::to_string(pair.first + 1) + "-" + std::to_string(pair.second + 1) + ".html";
}

// One side: its heading, notes and text with the passages marked, written as it goes.
void writeSide(TTextWriter& writer, const char* side, const char* otherSide, const std::string& path,
               const TShownDocument& shown, const std::vector<TPassage>& passages) {
  // The second character of side picks the label, so side has to be "d1" or "d2", the same strings
  // that prefix the mark ids.
  std::string out = std::string("<section aria-label=\"") + (side[1] == '1' ? "First" : "Second") +
                    " document\"><h2><bdi>" + htmlName(path) + "</bdi></h2>\n";
  // An unreadable document closes its section here, so the page stays well formed and the other
  // side is still shown. Its passages are not used.
  if (!shown.readable) {
    out += "<p class=\"note warn\">The document could not be read again for this page.</p></section>\n";
    writer.write(out);
    return;
  }
  if (!shown.utf8) out += "<p class=\"note\">&nbsp;Not UTF-8: shown as Windows-1252 (Western European).</p>\n";
  if (!shown.whole) {
    out += "<p class=\"note warn\">&nbsp;Only the first " + sizeText(shown.bytes.size()) + " of " +
           sizeText(shown.fileSize) + " are shown and searched for shared passages.</p>\n";
  }
  out += "<pre class=\"text\" tabindex=\"0\">";
  // Everything before at has been written. This relies on findRuns giving passages in ascending
  // order and merging those that touch or overlap. With passages 10-20 and 35-50 in 60 bytes, the
  // loop writes 0-10 plain, 10-20 marked, 20-35 plain and 35-50 marked, and 50-60 is left for
  // after the loop.
  size_t at = 0;
  for (size_t k = 0; k < passages.size(); ++k) {
    const TPassage& passage = passages[k];
    appendHtmlText(out, shown.bytes, at, passage.begin, shown.utf8);
    // The id is the passage's position on its own side, such as "d1-0", which is what a
    // counterpart number on the other side refers to. Reordering or dropping passages here would
    // break those links. Colours repeat after eight, so colour 9 gets class "c1".
    out += std::string("<mark id=\"") + side + "-" + std::to_string(k) + "\" class=\"c" +
           std::to_string(passage.colour % 8) + "\"";
    // A counterpart of -1 means there is nothing to scroll to, for instance because the match was
    // too short to keep. Such a passage is still marked but gets no link and no tab stop.
    if (passage.counterpart >= 0) {
      out += std::string(" tabindex=\"0\" data-to=\"") + otherSide + "-" + std::to_string(passage.counterpart) +
             "\" title=\"Shared passage: click or press Enter to see it in the other document\"";
    }
    out += ">";
    appendHtmlText(out, shown.bytes, passage.begin, passage.end, shown.utf8);
    out += "</mark>";
    at = passage.end;
    // Text goes out in blocks of about 64 KiB, so a large document is not built up whole in
    // memory. The test comes after a complete mark, so a block can be longer than that.
    if (out.size() >= 65536) {
      writer.write(out);
      out.clear();
    }
  }
  // The text after the last passage, or the whole document when there is no passage.
  appendHtmlText(out, shown.bytes, at, shown.bytes.size(), shown.utf8);
  out += "</pre></section>\n";
  writer.write(out);
}

// The page's head, its figures and its note, up to the documents.
std::string pageHead(const TPairResult& pair, const std::string& firstName, const std::string& secondName,
                     size_t passages) {
  // Each name isolated, so that a right-to-left mark in one cannot turn the other around.
  const std::string names = "<bdi>" + htmlName(firstName) + "</bdi> and <bdi>" + htmlName(secondName) + "</bdi>";
  const std::string titleNames = kIsolate + htmlName(firstName) + kEndIsolate + " and " + kIsolate +
                                 htmlName(secondName) + kEndIsolate;
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         fractionText(pair.similarity) + " " + titleNames + "</title>\n<style>" + kPageStyle +
         "</style>\n</head>\n<body>\n<header>\n<a href=\"index.html\">&larr; All pairs</a>\n<h1>" + names +
         "</h1>\n<dl>\n<div><dt>Similarity</dt><dd>" + fractionText(pair.similarity) +
         "</dd></div>\n<div><dt>Shared chunks</dt><dd>" + std::to_string(pair.common) +
         "</dd></div>\n<div><dt>Chunks, first</dt><dd>" + std::to_string(pair.chunks1) +
         "</dd></div>\n<div><dt>Chunks, second</dt><dd>" + std::to_string(pair.chunks2) +
         "</dd></div>\n<div><dt>Shared passages</dt><dd>" + std::to_string(passages) +
         "</dd></div>\n</dl>\n<p class=\"note\">Passages of the same colour hold the same wording. "
         "Click a passage, or press Tab to reach it and Enter, to scroll the other document to "
         "it.</p>\n</header>\n<main>\n";
}

bool writePage(const TOutputFolder& folder, const std::string& path, const TPairResult& pair,
               const TResults& results, const TShownDocument& first, const TShownDocument& second,
               const TPassagePair& passages) {
  TTextWriter writer;
  // The writer takes a name relative to the open folder, so the folder's prefix is cut off the
  // path. The min keeps substr from throwing if the path is shorter than the prefix.
  if (!writer.open(folder, path.substr(std::min(folder.prefix().size(), path.size())))) return false;
  const std::string& firstName = results.documents[static_cast<size_t>(pair.first)].givenPath;
  const std::string& secondName = results.documents[static_cast<size_t>(pair.second)].givenPath;
  // The figure counts the first document's passages. The second side can have another number,
  // since several passages may share one counterpart.
  writer.write(pageHead(pair, firstName, secondName, passages.first.size()));
  // The two calls swap the id prefixes, so that data-to on one side names an id on the other.
  writeSide(writer, "d1", "d2", firstName, first, passages.first);
  writeSide(writer, "d2", "d1", secondName, second, passages.second);
  writer.write(std::string("</main>\n<script>") + kPageScript + "</script>\n</body>\n</html>\n");
  // After a successful open, the result of close alone decides whether the page counts as written.
  return writer.close();
}

// One row of the index: a pair, ranked, with its page's file name (empty without one).
std::string indexRow(size_t rank, const TPairResult& pair, const TResults& results, const std::string& page) {
  // The name is used both inside a quoted data-v attribute and as cell text, so its escaping has
  // to suit both.
  const std::string first = htmlName(results.documents[static_cast<size_t>(pair.first)].givenPath);
  const std::string second = htmlName(results.documents[static_cast<size_t>(pair.second)].givenPath);
  const std::string fraction = fractionText(pair.similarity);
  // The data-v attributes hold bare values beside the displayed text. Similarity is in hundredths
  // of a percent: 3333 stays 3333 in data-v and becomes a bar width of 33.3%.
  std::string out =
      "<tr data-i=\"" + std::to_string(rank) + "\"><td class=\"n\" data-v=\"" + std::to_string(rank + 1) + "\">" +
      std::to_string(rank + 1) + "</td><td class=\"doc\" data-v=\"" + first + "\">" + first +
      "</td><td class=\"doc\" data-v=\"" + second + "\">" + second + "</td><td class=\"n\" data-v=\"" +
      std::to_string(pair.chunks1) + "\">" + std::to_string(pair.chunks1) + "</td><td class=\"n\" data-v=\"" +
      std::to_string(pair.chunks2) + "\">" + std::to_string(pair.chunks2) + "</td><td class=\"n\" data-v=\"" +
      std::to_string(pair.common) + "\">" + std::to_string(pair.common) + "</td><td class=\"sim\" data-v=\"" +
      std::to_string(pair.similarity) + "\"><span class=\"bar\" aria-hidden=\"true\"><span style=\"width:" +
      std::to_string(pair.similarity / 100) + "." + std::to_string(pair.similarity % 100 / 10) +
      "%\"></span></span>" + fraction + "</td><td>";
  if (!page.empty()) out += "<a href=\"" + page + "\">Side by side</a>";
  // The last cell and the row are left open, because writeIndex may still add text before it
  // closes them.
  return out;
}

// The index of every pair, ranked; pages holds each pair's page file name, empty without one.
bool writeIndex(const std::string& path, const TResults& results, const std::vector<std::string>& pages) {
  TTextWriter writer;
  if (!writer.open(path)) return false;
  size_t withoutPage = 0;
  size_t lost = 0;
  for (const size_t pair : results.order) {
    // A pair without a report counts as lost and is kept out of the next count, so no pair is
    // counted twice.
    lost += results.reported[pair] ? 0 : 1;
    withoutPage += pages[pair].empty() && results.reported[pair] ? 1 : 0;
  }
  std::string lostNote;
  if (lost > 0) {
    lostNote = " ";
    lostNote += std::to_string(lost);
    lostNote += " pairs have no report: their files could not be written (see the run's log).";
  }
  // The totals stand above the table, so the counting loop has to be finished before this text is
  // built.
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n") +
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                    "<title>Compared pairs</title>\n<style>" + kIndexStyle + "</style>\n</head>\n<body>\n<main>\n"
                    "<h1>Compared pairs, most similar first</h1>\n<p>" + std::to_string(results.order.size()) +
                    " pairs. " + std::to_string(withoutPage) + " pairs with a similarity below " +
                    fractionText(results.notes.pageMinimum) +
                    " have no page." + lostNote + " Click a column heading to sort by it.</p>\n<table>\n<thead><tr>"
                    "<th data-num aria-sort=\"descending\"><button type=\"button\">Rank</button></th>"
                    "<th><button type=\"button\">First document</button></th>"
                    "<th><button type=\"button\">Second document</button></th>"
                    "<th data-num><button type=\"button\">Chunks, first</button></th>"
                    "<th data-num><button type=\"button\">Chunks, second</button></th>"
                    "<th data-num><button type=\"button\">Shared chunks</button></th>"
                    "<th data-num><button type=\"button\">Similarity</button></th>"
                    "<th>Page</th></tr></thead>\n<tbody>\n";
  for (size_t rank = 0; rank < results.order.size(); ++rank) {
    // order holds positions in pairs, which also index reported and pages. If order starts with 2,
    // rank 0 shows pairs[2].
    const size_t pair = results.order[rank];
    out += indexRow(rank, results.pairs[pair], results, pages[pair]);
    // A pair without a report never gets a page name, so this text stands alone in the cell.
    if (!results.reported[pair]) out += "Not written";
    out += "</td></tr>\n";
    if (out.size() >= 65536) {
      writer.write(out);
      out.clear();
    }
  }
  out += std::string("</tbody>\n</table>\n</main>\n<script>") + kIndexScript + "</script>\n</body>\n</html>\n";
  writer.write(out);
  return writer.close();
}

// One page on its way from a worker to the calling thread, which logs and records in pair order.
struct TPageResult {
  std::string path;
  bool written = false;
  // Messages raised on the worker wait here until emitPage flushes them, which keeps the log in
  // pair order whatever the thread timing.
  TLogBuffer log;
  std::vector<std::string> lost;
};

// The pages as they are written: what the workers and the emitting thread share.
struct TPairPagesRun {
  const TResults& results;
  const TPageSettings& settings;
  TPageWork& work;
  // Held open, as the reports' folders: no walk of its path per page.
  const TOutputFolder folder;
  THandOver<TPageResult> handOver;
  // Filled by emitPage alone, on the calling thread, so it needs no lock. writeIndex reads it once
  // the workers are done.
  std::vector<std::string> pages;  // per pair position, its page's file name once written
  TPagesWritten outcome;
  // A plain bool is enough because the workers do not touch it; they read stopped instead.
  bool folderMissing = false;
  // Once the folder is found missing no page can be written: later pages are not tried.
  std::atomic<bool> stopped{false};

  // pages starts with an empty name for every pair, not just those with a task, since the index
  // looks up each pair in it.
  TPairPagesRun(const TResults& results, const TPageSettings& settings, TPageWork& work)
      : results(results),
        settings(settings),
        work(work),
        folder(settings.folder + kPathSeparator, true),
        pages(results.pairs.size()) {}

  // On a worker: the page of task's pair, with its passages found.
  void makePage(size_t task) {
    // A task is a position in pagePairs, not in pairs: with pagePairs {0, 2}, task 1 makes the
    // page of pair 2.
    const size_t i = work.pagePairs[task];
    // Nothing is handed over for a skipped task, and emitPage ignores what it takes in both cases.
    // stopped is set after folderMissing, so a task skipped for it is emitted when folderMissing
    // is already true.
    if (!results.reported[i] || stopped.load()) return;
    const TPairResult& pair = results.pairs[i];
    TPageResult out;
    // The shared pointers keep both documents alive until the page is written, as the passages are
    // only offsets into their bytes.
    const std::shared_ptr<const TShownDocument> first = work.documents.get(pair.first, work.useOf[task]);
    const std::shared_ptr<const TShownDocument> second = work.documents.get(pair.second, work.useOf[task]);
    const TPassagePair passages = findPassages(first->match, first->bytes, second->match, second->bytes, work.rules);
    // Set up before the output is claimed and written, so that failures in either step are
    // gathered for emitPage to record in task order.
    TCapturedOutputFailures lost;
    out.path = claimOutput(joinPath(settings.folder, pageName(pair)), out.log);
    out.written = writePage(folder, out.path, pair, results, *first, *second, passages);
    out.lost = lost.take();
    handOver.put(task, std::move(out));
  }

  // On the calling thread, in task order: what came of task's page said and recorded.
  void emitPage(size_t task) {
    const size_t i = work.pagePairs[task];
    TPageResult out = handOver.take(task);
    // Once the folder is missing, the remaining tasks pass without a warning, a record or
    // progress.
    if (folderMissing) return;
    progressAdvance();
    if (!results.reported[i]) {
      // No page without its report; one of an earlier run must not pass for this run's.
      recordOutputFailure(claimOutput(joinPath(settings.folder, pageName(results.pairs[i]))));
      return;
    }
    out.log.flush();
    for (const std::string& path : out.lost) recordOutputFailure(path);
    if (out.written) {
      // The name comes from the claimed path, not from pageName. The file name alone works as a
      // link because the index lies in the same folder.
      pages[i] = fileNameOf(out.path);
      ++outcome.pairsShown;
      return;
    }
    logWarning("warning_html_not_written", out.path);
    outcome.complete = false;
    // Without the folder no page can be written: one warning is enough.
    folderMissing = !pathExists(settings.folder);
    if (folderMissing) stopped = true;
  }
};

}  // namespace

TPagesWritten writePairPages(const TResults& results, const TPageSettings& settings) {
  const std::unique_ptr<TPageWork> work = pageWork(results, settings, TPassageRules(), false);
  // run keeps references to results, settings and work, so all three have to outlive it.
  TPairPagesRun run(results, settings, *work);
  const size_t tasks = work->pagePairs.size();
  const TParallelTasks parallel(settings.threads, tasks);
  progressStart("pages written", static_cast<int64_t>(tasks));
  parallel.run(
      tasks, [&](size_t task, int) { run.makePage(task); }, [&](size_t task) { run.emitPage(task); });
  progressEnd();
  // The index comes after parallel.run has returned, because its links need every page name to be
  // settled.
  const std::string index = claimOutput(joinPath(settings.folder, "index.html"));
  if (!writeIndex(index, results, run.pages)) {
    // If a page has already reported the missing folder, the index adds no second warning. With no
    // pages to write, folderMissing is still false and this warning is the one that tells of it.
    if (!run.folderMissing) logWarning("warning_html_not_written", index);
    run.outcome.complete = false;
    // indexPath stays empty here, which tells the caller that there is no index to open.
    return run.outcome;
  }
  run.outcome.indexPath = index;
  return run.outcome;
}
