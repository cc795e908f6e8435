// Readable results: the ranked CSV summary, and the HTML index with one side-by-side page per pair.
#include "summary/summary.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "base/fileio.h"
#include "base/memory.h"
#include "base/parallel.h"
#include "base/paths.h"
#include "base/terminal.h"
#include "base/filestatus.h"
#include "base/textwriter.h"
#include "context/logging.h"
#include "context/progress.h"
#include "summary/classindex.h"
#include "summary/csv.h"
#include "summary/groups.h"
#include "summary/html.h"
#include "summary/passages.h"
#include "summary/shown.h"

namespace {

TNormalise normaliserFor(const TPreProc& preProc) {
  return [&preProc](std::string_view original, std::vector<uint32_t>* origins) {
    return preProc.normalise(original, origins);
  };
}

bool writeSummary(const std::string& asked, const TFiles& files, const std::vector<TPairResult>& pairs,
                  const std::vector<char>& reportWritten, const std::vector<size_t>& order, bool classLayout) {
  const std::string path = claimOutput(asked);
  TTextWriter writer;
  if (!writer.open(path)) {
    logWarning("warning_summary_not_written", path);
    return false;
  }
  writer.write(classLayout ? kCsvClassHeader : kCsvHeader);
  std::string rows;
  for (size_t index : order) {
    if (!reportWritten[index]) continue;
    const TPairResult& pair = pairs[index];
    const TDocument& first = *files.document(pair.first);
    const TDocument& second = *files.document(pair.second);
    rows += classLayout ? csvClassRow(pair, first.names().given(), second.names().given(), first.names().shown(),
                                      second.names().shown())
                        : csvRow(pair, first.names().given(), second.names().given());
    if (rows.size() >= 65536) {
      writer.write(rows);
      rows.clear();
    }
  }
  writer.write(rows);
  if (writer.close()) return true;
  logWarning("warning_summary_not_written", path);
  return false;
}

const char* const kPageStyle =
    ":root{color-scheme:light}"
    "*{box-sizing:border-box}"
    "html,body{height:100%}"
    "body{margin:0;display:flex;flex-direction:column;font:15px/1.45 system-ui,-apple-system,'Segoe UI',"
    "Roboto,sans-serif;color:#1d2330;background:#eef0f4}"
    "header{padding:10px 20px 12px;background:#fff;border-bottom:1px solid #d5d9e1}"
    "header a{color:#1a56db}"
    "h1{font-size:19px;margin:4px 0 8px;font-weight:650}"
    "dl{display:flex;flex-wrap:wrap;gap:6px 28px;margin:0}"
    "dt{font-size:12px;color:#5b6475;text-transform:uppercase;letter-spacing:.04em}"
    "dd{margin:0;font-size:18px;font-weight:650}"
    ".note{margin:8px 0 0;color:#5b6475;font-size:13px}"
    ".warn{color:#9a3412}"
    "main{flex:1;min-height:0;display:grid;grid-template-columns:1fr 1fr;gap:12px;padding:12px}"
    "section{display:flex;flex-direction:column;min-height:0;background:#fff;border:1px solid #d5d9e1;"
    "border-radius:8px;overflow:hidden}"
    "h2{font-size:14px;margin:0;padding:8px 14px;background:#f7f8fa;border-bottom:1px solid #e3e6ec;"
    "overflow-wrap:anywhere}"
    ".text{flex:1;margin:0;overflow:auto;padding:14px 18px;white-space:pre-wrap;overflow-wrap:anywhere;"
    "font:16px/1.65 Georgia,'Times New Roman',serif}"
    "mark{color:inherit;border-radius:3px;padding:1px 0;cursor:pointer;box-decoration-break:clone;"
    "-webkit-box-decoration-break:clone}"
    "mark:focus{outline:3px solid #1a56db;outline-offset:1px}"
    "mark.flash{outline:3px solid #d61f69;outline-offset:2px}"
    ".c0{background:#ffe27a}.c1{background:#a5ecc8}.c2{background:#bcd7ff}.c3{background:#ffc6a8}"
    ".c4{background:#e3c8ff}.c5{background:#c8f0f7}.c6{background:#ffc9dc}.c7{background:#dff5a6}"
    "@media (max-width:800px){main{grid-template-columns:1fr}}";

// On paper: both documents whole, one after the other, the marks' colours kept.
const char* const kPrintStyle =
    "@media print{"
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "html,body{height:auto;background:#fff}"
    "body{display:block;font-size:11pt}"
    "header{border:0;padding:0 0 8px}"
    ".screen{display:none}"
    "main{display:block;padding:0}"
    "section{display:block;overflow:visible;border:0;border-radius:0;margin:0 0 18px}"
    "section+section{break-before:page}"
    "h2{background:none;padding:4px 0;border-bottom:1px solid #888}"
    ".text{overflow:visible;padding:8px 0;font-size:11pt}"
    "mark{cursor:auto}}";

const char* const kPageScript =
    "(function(){"
    "function go(m){var t=document.getElementById(m.getAttribute('data-to'));if(!t)return;"
    "t.scrollIntoView({block:'center',behavior:'smooth'});t.focus({preventScroll:true});"
    "t.classList.add('flash');setTimeout(function(){t.classList.remove('flash')},1500);}"
    "document.addEventListener('click',function(e){var m=e.target.closest('mark[data-to]');if(m)go(m);});"
    "document.addEventListener('keydown',function(e){var m=e.target;"
    "if(e.key==='Enter'&&m.matches&&m.matches('mark[data-to]')){e.preventDefault();go(m);}});"
    "})();";

// First strong isolate and pop directional isolate: <bdi> for the title, which holds no markup.
const char* const kIsolate = "\xE2\x81\xA8";
const char* const kEndIsolate = "\xE2\x81\xA9";

std::string pageName(const TPairResult& pair) {
  return "pair-" + std::to_string(pair.first + 1) + "-" + std::to_string(pair.second + 1) + ".html";
}

std::string sizeText(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// One side: its heading, notes and text with the passages marked, written as it goes.
void writeSide(TTextWriter& writer, const char* side, const char* otherSide, const std::string& path,
               const TShownDocument& shown, const std::vector<TPassage>& passages) {
  std::string out = std::string("<section aria-label=\"") + (side[1] == '1' ? "First" : "Second") +
                    " document\"><h2><bdi>" + htmlName(path) + "</bdi></h2>\n";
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
  size_t at = 0;
  for (size_t k = 0; k < passages.size(); ++k) {
    const TPassage& passage = passages[k];
    appendHtmlText(out, shown.bytes, at, passage.begin, shown.utf8);
    out += std::string("<mark id=\"") + side + "-" + std::to_string(k) + "\" class=\"c" +
           std::to_string(passage.colour % 8) + "\"";
    if (passage.counterpart >= 0) {
      out += std::string(" tabindex=\"0\" data-to=\"") + otherSide + "-" + std::to_string(passage.counterpart) +
             "\" title=\"Shared passage: click or press Enter to see it in the other document\"";
    }
    out += ">";
    appendHtmlText(out, shown.bytes, passage.begin, passage.end, shown.utf8);
    out += "</mark>";
    at = passage.end;
    if (out.size() >= 65536) {
      writer.write(out);
      out.clear();
    }
  }
  appendHtmlText(out, shown.bytes, at, shown.bytes.size(), shown.utf8);
  out += "</pre></section>\n";
  writer.write(out);
}

// The names a page gives its documents.
struct TPageView {
  std::string firstName;
  std::string secondName;
};

bool writePage(const TOutputFolder& folder, const std::string& path, const TPairResult& pair, const TPageView& view,
               const TShownDocument& first, const TShownDocument& second, const TPassagePair& passages) {
  TTextWriter writer;
  if (!writer.open(folder, path.substr(std::min(folder.prefix().size(), path.size())))) return false;
  const std::string& firstPath = view.firstName;
  const std::string& secondPath = view.secondName;
  // Each name isolated, so that a right-to-left mark in one cannot turn the other around.
  const std::string names = "<bdi>" + htmlName(firstPath) + "</bdi> and <bdi>" + htmlName(secondPath) + "</bdi>";
  const std::string titleNames = kIsolate + htmlName(firstPath) + kEndIsolate + " and " + kIsolate +
                                 htmlName(secondPath) + kEndIsolate;
  const std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      fractionText(pair.similarity) + " " + titleNames + "</title>\n<style>" + kPageStyle +
      "</style>\n</head>\n<body>\n<header>\n<a href=\"index.html\">&larr; All pairs</a>\n<h1>" + names +
      "</h1>\n<dl>\n<div><dt>Similarity</dt><dd>" + fractionText(pair.similarity) +
      "</dd></div>\n<div><dt>Shared chunks</dt><dd>" + std::to_string(pair.common) +
      "</dd></div>\n<div><dt>Chunks, first</dt><dd>" + std::to_string(pair.chunks1) +
      "</dd></div>\n<div><dt>Chunks, second</dt><dd>" + std::to_string(pair.chunks2) +
      "</dd></div>\n<div><dt>Shared passages</dt><dd>" + std::to_string(passages.first.size()) +
      "</dd></div>\n</dl>\n<p class=\"note\">Passages of the same colour hold the same wording. "
      "Click a passage, or press Tab to reach it and Enter, to scroll the other document to "
      "it.</p>\n</header>\n<main>\n";
  writer.write(head);
  writeSide(writer, "d1", "d2", firstPath, first, passages.first);
  writeSide(writer, "d2", "d1", secondPath, second, passages.second);
  writer.write(std::string("</main>\n<script>") + kPageScript + "</script>\n</body>\n</html>\n");
  return writer.close();
}

const char* const kIndexStyle =
    ":root{color-scheme:light}"
    "body{margin:0;padding:20px 28px;font:15px/1.45 system-ui,-apple-system,'Segoe UI',Roboto,sans-serif;"
    "color:#1d2330;background:#eef0f4}"
    "h1{font-size:22px;margin:0 0 4px}p{margin:4px 0 14px;color:#5b6475}"
    "table{border-collapse:collapse;background:#fff;border:1px solid #d5d9e1;width:100%}"
    "th,td{padding:6px 10px;border-bottom:1px solid #e6e8ee;text-align:left;vertical-align:middle}"
    "th{background:#f7f8fa;font-size:13px}"
    "th button{font:inherit;font-weight:650;border:0;background:none;padding:2px 0;cursor:pointer;color:inherit}"
    "th button:focus{outline:2px solid #1a56db}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "td.doc{overflow-wrap:anywhere}td.sim{white-space:nowrap}"
    ".bar{display:inline-block;vertical-align:middle;width:120px;height:10px;background:#e6e8ee;border-radius:5px;"
    "margin-right:8px;overflow:hidden}"
    ".bar span{display:block;height:100%;background:#d9480f}"
    "tr:hover td{background:#fafbfc}"
    "a{color:#1a56db}";

const char* const kIndexScript =
    "(function(){var body=document.querySelector('tbody');"
    "document.querySelectorAll('th button').forEach(function(b,col){b.addEventListener('click',function(){"
    "var th=b.parentNode,down=th.getAttribute('aria-sort')!=='descending';"
    "document.querySelectorAll('th').forEach(function(h){h.removeAttribute('aria-sort')});"
    "th.setAttribute('aria-sort',down?'descending':'ascending');"
    "var rows=Array.prototype.slice.call(body.rows);"
    "rows.sort(function(x,y){var a=x.cells[col].getAttribute('data-v'),c=y.cells[col].getAttribute('data-v');"
    "var r=th.hasAttribute('data-num')?a-c:(a<c?-1:a>c?1:0);"
    "if(r===0)r=x.getAttribute('data-i')-y.getAttribute('data-i');else if(down)r=-r;return r;});"
    "rows.forEach(function(r){body.appendChild(r)});});});})();";

std::string attributeText(std::string_view text) { return htmlName(text); }

struct TIndexRow {
  size_t pair;
  std::string page;  // empty without a page
  bool lost = false;  // its report could not be written
};

bool writeIndex(const std::string& path, const TFiles& files, const std::vector<TPairResult>& pairs,
                const std::vector<TIndexRow>& rows, int32_t minSimilarity) {
  TTextWriter writer;
  if (!writer.open(path)) return false;
  size_t withoutPage = 0;
  size_t lost = 0;
  for (const TIndexRow& row : rows) {
    lost += row.lost ? 1 : 0;
    withoutPage += row.page.empty() && !row.lost ? 1 : 0;
  }
  std::string lostNote;
  if (lost > 0) {
    lostNote = " ";
    lostNote += std::to_string(lost);
    lostNote += " pairs have no report: their files could not be written (see the run's log).";
  }
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n") +
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                    "<title>Compared pairs</title>\n<style>" + kIndexStyle + "</style>\n</head>\n<body>\n<main>\n"
                    "<h1>Compared pairs, most similar first</h1>\n<p>" + std::to_string(rows.size()) +
                    " pairs. " + std::to_string(withoutPage) + " pairs with a similarity below " +
                    fractionText(minSimilarity) +
                    " have no page." + lostNote + " Click a column heading to sort by it.</p>\n<table>\n<thead><tr>"
                    "<th data-num aria-sort=\"descending\"><button type=\"button\">Rank</button></th>"
                    "<th><button type=\"button\">First document</button></th>"
                    "<th><button type=\"button\">Second document</button></th>"
                    "<th data-num><button type=\"button\">Chunks, first</button></th>"
                    "<th data-num><button type=\"button\">Chunks, second</button></th>"
                    "<th data-num><button type=\"button\">Shared chunks</button></th>"
                    "<th data-num><button type=\"button\">Similarity</button></th>"
                    "<th>Page</th></tr></thead>\n<tbody>\n";
  for (size_t rank = 0; rank < rows.size(); ++rank) {
    const TPairResult& pair = pairs[rows[rank].pair];
    const std::string first = attributeText(files.document(pair.first)->names().given());
    const std::string second = attributeText(files.document(pair.second)->names().given());
    const std::string fraction = fractionText(pair.similarity);
    out += "<tr data-i=\"" + std::to_string(rank) + "\"><td class=\"n\" data-v=\"" + std::to_string(rank + 1) + "\">" +
           std::to_string(rank + 1) + "</td><td class=\"doc\" data-v=\"" + first + "\">" + first +
           "</td><td class=\"doc\" data-v=\"" + second + "\">" + second + "</td><td class=\"n\" data-v=\"" +
           std::to_string(pair.chunks1) + "\">" + std::to_string(pair.chunks1) + "</td><td class=\"n\" data-v=\"" +
           std::to_string(pair.chunks2) + "\">" + std::to_string(pair.chunks2) + "</td><td class=\"n\" data-v=\"" +
           std::to_string(pair.common) + "\">" + std::to_string(pair.common) + "</td><td class=\"sim\" data-v=\"" +
           std::to_string(pair.similarity) + "\"><span class=\"bar\" aria-hidden=\"true\"><span style=\"width:" +
           std::to_string(pair.similarity / 100) + "." + std::to_string(pair.similarity % 100 / 10) +
           "%\"></span></span>" + fraction + "</td><td>";
    if (!rows[rank].page.empty()) out += "<a href=\"" + rows[rank].page + "\">Side by side</a>";
    if (rows[rank].lost) out += "Not written";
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

std::string fileNameOf(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Prepared documents kept for later pages: enough for a class of a few thousand essays, and never
// more than a quarter of what the process can get.
size_t shownBudget() {
  constexpr size_t kMost = size_t{256} << 20;
  const uint64_t available = availableMemory();
  return available == 0 ? kMost : static_cast<size_t>(std::min<uint64_t>(kMost, available / 4));
}

// One page on its way from a worker to the calling thread, which logs and records in pair order.
struct TPageResult {
  std::string path;
  bool written = false;
  TLogBuffer log;
  std::vector<std::string> lost;
};

// The same for a pair of the class layout: its marks, and the text files its task wrote.
struct TClassPageResult {
  std::string marks;
  std::vector<std::string> lost;
  std::vector<std::string> textsLost;
};

// What the HTML phase works from.
struct TReadable {
  const TConfig& config;
  const TFiles& files;
  const std::vector<std::string>& archivedTexts;
  const TPreProc& preProc;
  const TComparison& comparison;
  const std::vector<char>& reportWritten;
  const std::vector<size_t>& order;
  const std::vector<TGroup>* groups;  // the class layout's
};

std::string displayNameOf(const TFiles& files, int32_t document) { return files.document(document)->names().shown(); }

// Writes the class layout's index pages; false when one could not be written.
bool writeClassIndex(const TReadable& in, const std::vector<std::string>& paths, const std::vector<std::string>& pages,
                     bool folderMissing) {
  TClassIndex index;
  index.pairs = &in.comparison.pairs;
  index.name = [&](int32_t document) { return displayNameOf(in.files, document); };
  index.order = in.order;
  index.pageOf = pages;
  index.lost.resize(in.reportWritten.size());
  for (size_t i = 0; i < index.lost.size(); ++i) index.lost[i] = in.reportWritten[i] ? 0 : 1;
  index.groups = in.groups;
  index.pageMinimum = in.config.htmlMinSimilarity;
  index.groupMinimum = in.config.groupMinSimilarity;
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(fileNameOf(path));
  for (size_t page = 0; page < paths.size(); ++page) {
    if (writeClassIndexPage(paths[page], page, names, index)) continue;
    if (!folderMissing) logWarning("warning_html_not_written", paths[page]);
    return false;
  }
  return true;
}

// A file the class layout's page loads as a script.
bool writeScriptFile(const TOutputFolder& folder, const std::string& path, const std::string& content) {
  TTextWriter writer;
  if (!writer.open(folder, path.substr(std::min(folder.prefix().size(), path.size())))) return false;
  writer.write(content);
  return writer.close();
}

void appendScriptString(std::string& out, std::string_view text) {
  out += '"';
  appendScriptText(out, text, isValidUtf8(text));
  out += '"';
}

// A document for the class layout's page: its name, the notes the page gives it, and its text
// (none when it could not be read again).
bool writeClassText(const TOutputFolder& folder, const std::string& path, int32_t document, const std::string& name,
                    const TShownDocument& shown) {
  std::string out = "txText(" + std::to_string(document + 1) + ",{name:";
  out.reserve(shown.bytes.size() + shown.bytes.size() / 8 + 256);
  appendScriptString(out, name);
  out += ",notes:[";
  if (!shown.readable) {
    out += "[\"note warn\",\"The document could not be read again for this page.\"]]});\n";
    return writeScriptFile(folder, path, out);
  }
  std::string notes;
  if (!shown.utf8) notes += "[\"note\",\"\\u00a0Not UTF-8: shown as Windows-1252 (Western European).\"]";
  if (!shown.whole) {
    notes += std::string(notes.empty() ? "" : ",") + "[\"note warn\",\"\\u00a0Only the first " +
             sizeText(shown.bytes.size()) + " of " + sizeText(shown.fileSize) +
             " are shown and searched for shared passages.\"]";
  }
  out += notes + "],text:\"";
  appendScriptText(out, shown.bytes, shown.utf8);
  out += "\"});\n";
  return writeScriptFile(folder, path, out);
}

// One side's marks as the page takes them: begin and end in code units of the text, colour and
// counterpart, four numbers each.
void appendClassMarks(std::string& out, const TShownDocument& shown, const std::vector<TPassage>& passages) {
  std::vector<uint32_t> offsets;
  offsets.reserve(passages.size() * 2);
  for (const TPassage& passage : passages) {
    offsets.push_back(passage.begin);
    offsets.push_back(passage.end);
  }
  if (!shown.sameUnits) toShownUnits(shown.bytes, shown.utf8, offsets);
  out += '[';
  for (size_t k = 0; k < passages.size(); ++k) {
    if (k > 0) out += ',';
    out += std::to_string(offsets[2 * k]) + ',' + std::to_string(offsets[2 * k + 1]) + ',' +
           std::to_string(passages[k].colour % 8) + ',' + std::to_string(passages[k].counterpart);
  }
  out += ']';
}

// A pair for the class layout's page: its figures, the index page that lists it, and its marks.
std::string classPairMarks(const TPairResult& pair, const std::string& back, const TShownDocument& first,
                           const TShownDocument& second, const TPassagePair& passages) {
  std::string out = "txPair(" + std::to_string(pair.first + 1) + "," + std::to_string(pair.second + 1) + ",{s:\"" +
                    fractionText(pair.similarity) + "\",c1:\"" + fractionText(containment(pair.common, pair.chunks1)) +
                    "\",c2:\"" + fractionText(containment(pair.common, pair.chunks2)) +
                    "\",k:" + std::to_string(pair.common) + ",n1:" + std::to_string(pair.chunks1) +
                    ",n2:" + std::to_string(pair.chunks2) + ",back:";
  appendScriptString(out, back);
  out += ",m1:";
  appendClassMarks(out, first, passages.first);
  out += ",m2:";
  appendClassMarks(out, second, passages.second);
  out += "});\n";
  return out;
}

// What the class layout's page says the same for every pair.
struct TClassViewer {
  size_t leftOutChunks = 0;
  int minPassageWords = 1;
  std::vector<std::pair<std::string, std::string>> renamed;  // a file's usual name, the name it got
};

const char* const kClassViewerScript = R"JS(var txTexts={},txPairs={};
function txText(n,t){txTexts[n]=t}
function txPair(a,b,p){txPairs[a+'-'+b]=p}
(function(){
function file(name){return Object.prototype.hasOwnProperty.call(txRenamed,name)?txRenamed[name]:name}
function problem(text){var p=document.getElementById('problem');p.textContent=text;p.hidden=false}
var m=/^#(\d+)-(\d+)$/.exec(location.hash);
window.addEventListener('hashchange',function(){location.reload()});
if(!m){problem('This page shows the pair its address names, as pair.html#1-2: open it from the index.');return}
var a=m[1],b=m[2],files=[file('marks-'+a+'.js'),file('text-'+a+'.js'),file('text-'+b+'.js')],left=files.length;
function note(before,cls,text){var p=document.createElement('p');p.className=cls;p.textContent=text;before.parentNode.insertBefore(p,before)}
function side(id,other,n,m){var pre=document.getElementById(id),d=txTexts[n],h=document.getElementById('n'+id.charAt(1));
if(!d){h.textContent='Document '+n;note(pre,'note warn','\u00a0The text of this document is in '+file('text-'+n+'.js')+', which could not be read: keep it beside this page.');pre.remove();return h.textContent}
h.textContent=d.name;
d.notes.forEach(function(x){note(pre,x[0],x[1])});
if(typeof d.text!=='string'){pre.remove();return d.name}
var t=d.text,f=document.createDocumentFragment(),at=0;
for(var k=0;k+3<m.length;k+=4){var s=m[k],e=m[k+1];
if(s>at)f.appendChild(document.createTextNode(t.slice(at,s)));
var x=document.createElement('mark');x.id=id+'-'+k/4;x.className='c'+m[k+2];
if(m[k+3]>=0){x.tabIndex=0;x.setAttribute('data-to',other+'-'+m[k+3]);x.title='Shared passage: click or press Enter to see it in the other document'}
x.textContent=t.slice(s,e);f.appendChild(x);at=e}
if(at<t.length)f.appendChild(document.createTextNode(t.slice(at)));
pre.appendChild(f);return d.name}
function show(){var p=txPairs[a+'-'+b];
if(!p){problem('This pair has no page here: its marks would be in '+files[0]+', which could not be read or does not hold them.');return}
var n1=side('d1','d2',a,p.m1),n2=side('d2','d1',b,p.m2),h=document.getElementById('names');
[n1,n2].forEach(function(n,k){if(k)h.appendChild(document.createTextNode(' and '));var i=document.createElement('bdi');i.textContent=n;h.appendChild(i)});
document.title=p.s+' \u2068'+n1+'\u2069 and \u2068'+n2+'\u2069';
document.getElementById('back').href=p.back;
var dl=document.getElementById('figures');
[['Similarity',p.s],['Share of first',p.c1,"The share of the first document's chunks that the second also holds"],
['Share of second',p.c2,"The share of the second document's chunks that the first also holds"],
['Shared chunks',p.k],['Chunks, first',p.n1],['Chunks, second',p.n2],['Shared passages',p.m1.length/4]].forEach(function(x){
var d=document.createElement('div');if(x[2])d.title=x[2];var t=document.createElement('dt');t.textContent=x[0];
var v=document.createElement('dd');v.textContent=x[1];d.appendChild(t);d.appendChild(v);dl.appendChild(d)})}
function done(){if(--left===0)show()}
files.forEach(function(f){var s=document.createElement('script');s.src=f;s.async=false;s.onload=s.onerror=done;document.head.appendChild(s)});
})();
)JS";

// The class layout's one page for every pair.
bool writeClassViewer(const std::string& path, const TClassViewer& viewer) {
  std::string renamed = "var txRenamed={";
  for (size_t k = 0; k < viewer.renamed.size(); ++k) {
    if (k > 0) renamed += ',';
    appendScriptString(renamed, viewer.renamed[k].first);
    renamed += ':';
    appendScriptString(renamed, viewer.renamed[k].second);
  }
  renamed += "};\n";
  std::string notes;
  if (viewer.leftOutChunks > 0) {
    notes += "<p class=\"note\">Wording of the class template or common to many documents (" +
             std::to_string(viewer.leftOutChunks) +
             " chunks in this study) is left out: the counts above leave it out and it is not marked.</p>\n";
  }
  TTextWriter writer;
  if (!writer.open(path)) return false;
  writer.write(
      std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Pair</title>\n"
                  "<style>") +
      kPageStyle + kPrintStyle +
      "</style>\n</head>\n<body>\n<header>\n<a class=\"screen\" id=\"back\" href=\"index.html\">&larr; All "
      "pairs</a>\n<h1 id=\"names\"></h1>\n<dl id=\"figures\"></dl>\n" +
      notes + "<p class=\"note\">Passages of the same colour hold the same wording" +
      (viewer.minPassageWords > 1
           ? "; those shorter than " + std::to_string(viewer.minPassageWords) + " words are not marked"
           : std::string()) +
      ".<span class=\"screen\"> Click a passage, or press Tab to reach it and Enter, to scroll the other document "
      "to it.</span></p>\n<p class=\"note warn\" id=\"problem\" hidden></p>\n<noscript><p class=\"note warn\">This "
      "page shows the documents with JavaScript, which is off.</p></noscript>\n</header>\n<main>\n"
      "<section aria-label=\"First document\"><h2><bdi id=\"n1\"></bdi></h2>\n"
      "<pre class=\"text\" id=\"d1\" tabindex=\"0\"></pre></section>\n"
      "<section aria-label=\"Second document\"><h2><bdi id=\"n2\"></bdi></h2>\n"
      "<pre class=\"text\" id=\"d2\" tabindex=\"0\"></pre></section>\n</main>\n<script>\n" +
      renamed + kClassViewerScript + kPageScript + "\n</script>\n</body>\n</html>\n");
  return writer.close();
}

// What both layouts' page writers start from: the pairs with a page, each in task order, and the
// documents they show, prepared once for all their pages while the budget holds them.
struct TPageWork {
  std::vector<size_t> pagePairs;  // pair positions, in pair order
  std::vector<size_t> useOf;      // per task, its position among the pages that show documents
  TLeftOutChunks leftOut;
  TShownDocuments documents;
  TPassageRules rules;

  TPageWork(const TReadable& in, std::vector<size_t> pagePairs, std::vector<size_t> useOf,
            const std::vector<std::pair<int32_t, int32_t>>& uses)
      : pagePairs(std::move(pagePairs)),
        useOf(std::move(useOf)),
        leftOut(in.comparison.leftOutChunks),
        documents(in.files, in.archivedTexts, normaliserFor(in.preProc), in.config.gramsSize,
                  in.config.classLayout ? &leftOut : nullptr, uses, shownBudget()) {
    rules.gramsSize = in.config.gramsSize;
    if (in.config.classLayout) {
      rules.minWords = static_cast<size_t>(std::max(1, in.config.htmlMinPassageWords));
      rules.distinctNeighbours = true;
    }
  }
};

std::unique_ptr<TPageWork> pageWork(const TReadable& in) {
  const std::vector<TPairResult>& pairs = in.comparison.pairs;
  std::vector<size_t> pagePairs;
  std::vector<std::pair<int32_t, int32_t>> uses;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].similarity < in.config.htmlMinSimilarity) continue;
    pagePairs.push_back(i);
    // A pair without its report gets no page, and needs no document.
    if (in.reportWritten[i]) uses.emplace_back(pairs[i].first, pairs[i].second);
  }
  std::vector<size_t> useOf(pagePairs.size(), 0);
  for (size_t task = 0, use = 0; task < pagePairs.size(); ++task) {
    useOf[task] = use;
    if (in.reportWritten[pagePairs[task]]) ++use;
  }
  return std::make_unique<TPageWork>(in, std::move(pagePairs), std::move(useOf), uses);
}

// The class layout's pages. A class has many pairs to a document, so no text is written twice:
// one page, "pair.html", shows any pair its address names ("pair.html#3-17"), from the two
// documents' text files ("text-3.js": name, notes, text) and the file of the marks of every pair
// of the first ("marks-3.js"). The index's pairs link there; pagesWritten counts the pairs whose
// marks were written.
bool writeClassPages(const TReadable& in, size_t& pagesWritten, std::string& indexPath) {
  const TConfig& config = in.config;
  const std::vector<TPairResult>& pairs = in.comparison.pairs;
  const std::unique_ptr<TPageWork> work = pageWork(in);
  const std::vector<size_t>& pagePairs = work->pagePairs;

  // Names are claimed in an order of their own: index pages, the page, texts and marks as first needed.
  std::vector<std::string> indexPaths;
  for (size_t page = 0; page < indexPageCount(in.order.size()); ++page) {
    indexPaths.push_back(claimOutput(joinPath(config.htmlReport, indexPageName(page))));
  }
  std::vector<size_t> rankOf(pairs.size());
  for (size_t rank = 0; rank < in.order.size(); ++rank) rankOf[in.order[rank]] = rank;
  const std::string viewerPath = claimOutput(joinPath(config.htmlReport, "pair.html"));
  const size_t documentCount = static_cast<size_t>(std::max(0, in.files.size()));
  std::vector<std::string> textPaths(documentCount);
  std::vector<std::string> marksPaths(documentCount);
  std::vector<size_t> textTask(documentCount, SIZE_MAX);  // the first task to show it writes it
  for (size_t task = 0; task < pagePairs.size(); ++task) {
    const TPairResult& pair = pairs[pagePairs[task]];
    if (!in.reportWritten[pagePairs[task]]) continue;
    for (const int32_t document : {pair.first, pair.second}) {
      const size_t d = static_cast<size_t>(document);
      if (textTask[d] != SIZE_MAX) continue;
      textTask[d] = task;
      textPaths[d] = claimOutput(joinPath(config.htmlReport, "text-" + std::to_string(document + 1) + ".js"));
    }
    std::string& marks = marksPaths[static_cast<size_t>(pair.first)];
    if (marks.empty()) marks = claimOutput(joinPath(config.htmlReport, "marks-" + std::to_string(pair.first + 1) + ".js"));
  }
  TClassViewer viewer;
  viewer.leftOutChunks = in.comparison.leftOutChunks.size();
  viewer.minPassageWords = std::max(1, config.htmlMinPassageWords);
  for (size_t d = 0; d < documentCount; ++d) {
    const std::string number = std::to_string(d + 1);
    if (!textPaths[d].empty() && fileNameOf(textPaths[d]) != "text-" + number + ".js") {
      viewer.renamed.emplace_back("text-" + number + ".js", fileNameOf(textPaths[d]));
    }
    if (!marksPaths[d].empty() && fileNameOf(marksPaths[d]) != "marks-" + number + ".js") {
      viewer.renamed.emplace_back("marks-" + number + ".js", fileNameOf(marksPaths[d]));
    }
  }

  bool result = true;
  // Set by the calling thread once the folder is found gone; workers then stop.
  std::atomic<bool> folderMissing{false};
  std::vector<std::string> pages(pairs.size());
  if (!pagePairs.empty()) {
    if (!writeClassViewer(viewerPath, viewer)) {
      folderMissing = !pathExists(config.htmlReport);
      if (!folderMissing) logWarning("warning_html_not_written", viewerPath);
      result = false;
    }
  }
  const std::string viewerName = fileNameOf(viewerPath);
  const TOutputFolder folder(config.htmlReport + kPathSeparator, true);
  std::mutex resultsLock;
  std::map<size_t, TClassPageResult> results;
  // The marks of the pairs of one first document, gathered in pair order and written when the
  // next first document begins (pairs come in pair order, so a first document's pairs are together).
  int32_t marksOf = -1;
  std::string marks;
  std::vector<size_t> marked;
  const auto writeMarks = [&]() {
    if (marksOf < 0 || folderMissing) return;
    const std::string& path = marksPaths[static_cast<size_t>(marksOf)];
    if (writeScriptFile(folder, path, marks)) {
      for (const size_t i : marked) {
        pages[i] = viewerName + "#" + std::to_string(pairs[i].first + 1) + "-" + std::to_string(pairs[i].second + 1);
      }
      pagesWritten += marked.size();
    } else {
      folderMissing = !pathExists(config.htmlReport);
      if (!folderMissing) logWarning("warning_html_not_written", path);
      result = false;
    }
    marksOf = -1;
    marks.clear();
    marked.clear();
  };
  const TParallelTasks parallel(config.threads, pagePairs.size());
  progressStart("pages written", static_cast<int64_t>(pagePairs.size()));
  parallel.run(
      pagePairs.size(),
      [&](size_t task, int) {
        const size_t i = pagePairs[task];
        if (!in.reportWritten[i] || folderMissing.load()) return;
        const TPairResult& pair = pairs[i];
        TClassPageResult out;
        const std::shared_ptr<const TShownDocument> first = work->documents.get(pair.first, work->useOf[task]);
        const std::shared_ptr<const TShownDocument> second = work->documents.get(pair.second, work->useOf[task]);
        const TPassagePair passages =
            findPassages(first->match, first->bytes, second->match, second->bytes, work->rules);
        out.marks = classPairMarks(pair, fileNameOf(indexPaths[rankOf[i] / kIndexRowsPerPage]), *first, *second,
                                   passages);
        TCapturedOutputFailures lost;
        for (const auto& [document, shown] : {std::pair(pair.first, first.get()), std::pair(pair.second, second.get())}) {
          const size_t d = static_cast<size_t>(document);
          if (textTask[d] != task) continue;
          if (!writeClassText(folder, textPaths[d], document, displayNameOf(in.files, document), *shown)) {
            out.textsLost.push_back(textPaths[d]);
          }
        }
        out.lost = lost.take();
        const std::lock_guard<std::mutex> hold(resultsLock);
        results.emplace(task, std::move(out));
      },
      [&](size_t task) {
        const size_t i = pagePairs[task];
        TClassPageResult out;
        {
          const std::lock_guard<std::mutex> hold(resultsLock);
          const auto found = results.find(task);
          if (found != results.end()) {
            out = std::move(found->second);
            results.erase(found);
          }
        }
        if (folderMissing) return;
        progressAdvance();
        if (!in.reportWritten[i]) return;
        for (const std::string& path : out.lost) recordOutputFailure(path);
        for (const std::string& path : out.textsLost) {
          folderMissing = !pathExists(config.htmlReport);
          if (folderMissing) return;
          logWarning("warning_html_not_written", path);
          result = false;
        }
        if (pairs[i].first != marksOf) {
          writeMarks();
          marksOf = pairs[i].first;
        }
        marks += out.marks;
        marked.push_back(i);
      });
  writeMarks();
  progressEnd();
  if (folderMissing) logWarning("warning_html_not_written", viewerPath);
  if (!writeClassIndex(in, indexPaths, pages, folderMissing.load())) return false;
  indexPath = indexPaths.front();
  return result;
}

// Writes the pages and the index; pagesWritten gets the number of pair pages written and
// indexPath the index's path when it was written.
bool writeHtml(const TReadable& in, size_t& pagesWritten, std::string& indexPath) {
  if (in.config.classLayout) return writeClassPages(in, pagesWritten, indexPath);
  const TConfig& config = in.config;
  const TFiles& files = in.files;
  const std::vector<TPairResult>& pairs = in.comparison.pairs;
  const std::vector<char>& reportWritten = in.reportWritten;
  const std::unique_ptr<TPageWork> work = pageWork(in);
  const std::vector<size_t>& pagePairs = work->pagePairs;
  std::vector<std::string> pages(pairs.size());
  // Only the pages between work and emit are held, a few dozen: not one result per page of a
  // study of millions of pairs.
  std::mutex resultsLock;
  std::map<size_t, TPageResult> results;
  bool result = true;
  bool folderMissing = false;
  // Once the folder is found missing no page can be written: later pages are not tried.
  std::atomic<bool> stopped{false};
  const TParallelTasks parallel(config.threads, pagePairs.size());
  // Held open, as the reports' folders: no walk of its path per page.
  const TOutputFolder folder(config.htmlReport + kPathSeparator, true);
  progressStart("pages written", static_cast<int64_t>(pagePairs.size()));
  parallel.run(
      pagePairs.size(),
      [&](size_t task, int) {
        const size_t i = pagePairs[task];
        if (!reportWritten[i] || stopped.load()) return;
        const TPairResult& pair = pairs[i];
        TPageResult out;
        const std::shared_ptr<const TShownDocument> first = work->documents.get(pair.first, work->useOf[task]);
        const std::shared_ptr<const TShownDocument> second = work->documents.get(pair.second, work->useOf[task]);
        const TPassagePair passages =
            findPassages(first->match, first->bytes, second->match, second->bytes, work->rules);
        TPageView view;
        view.firstName = files.document(pair.first)->names().given();
        view.secondName = files.document(pair.second)->names().given();
        TCapturedOutputFailures lost;
        out.path = claimOutput(joinPath(config.htmlReport, pageName(pair)), out.log);
        out.written = writePage(folder, out.path, pair, view, *first, *second, passages);
        out.lost = lost.take();
        const std::lock_guard<std::mutex> hold(resultsLock);
        results.emplace(task, std::move(out));
      },
      [&](size_t task) {
        const size_t i = pagePairs[task];
        TPageResult out;
        {
          const std::lock_guard<std::mutex> hold(resultsLock);
          const auto found = results.find(task);
          if (found != results.end()) {
            out = std::move(found->second);
            results.erase(found);
          }
        }
        if (folderMissing) return;
        progressAdvance();
        if (!reportWritten[i]) {
          // No page without its report; one of an earlier run must not pass for this run's.
          recordOutputFailure(claimOutput(joinPath(config.htmlReport, pageName(pairs[i]))));
          return;
        }
        out.log.flush();
        for (const std::string& path : out.lost) recordOutputFailure(path);
        if (out.written) {
          pages[i] = fileNameOf(out.path);
          ++pagesWritten;
          return;
        }
        logWarning("warning_html_not_written", out.path);
        result = false;
        // Without the folder no page can be written: one warning is enough.
        folderMissing = !pathExists(config.htmlReport);
        if (folderMissing) stopped = true;
      });
  progressEnd();
  std::vector<TIndexRow> rows;
  rows.reserve(in.order.size());
  for (size_t index : in.order) rows.push_back(TIndexRow{index, pages[index], !reportWritten[index]});
  const std::string index = claimOutput(joinPath(config.htmlReport, "index.html"));
  if (!writeIndex(index, files, pairs, rows, config.htmlMinSimilarity)) {
    if (!folderMissing) logWarning("warning_html_not_written", index);
    return false;
  }
  indexPath = index;
  return result;
}

bool writeGroups(const std::string& asked, const TFiles& files, const std::vector<TGroup>& groups,
                 const std::vector<TPairResult>& pairs) {
  const std::string path = claimOutput(asked);
  TTextWriter writer;
  if (writer.open(path)) {
    writer.write(groupsCsv(
        groups, pairs, [&](int32_t document) { return files.document(document)->names().given(); },
        [&](int32_t document) { return displayNameOf(files, document); }));
    if (writer.close()) return true;
  }
  logWarning("warning_groups_not_written", path);
  return false;
}

// On a terminal, one line says what came of the readable results and where to look.
void tellResults(const TConfig& config, size_t summaryPairs, size_t pagesWritten, const std::vector<TGroup>* groups,
                 const std::string& indexPath) {
  if (!isTerminal(stdout)) return;
  std::string line = "Readable results: ";
  if (config.htmlReport.empty()) {
    line += std::to_string(summaryPairs) + " pairs in the summary";
  } else {
    // The class layout shows its pairs on one page.
    line += std::to_string(pagesWritten) + (config.classLayout ? " pairs shown side by side" : " pair pages written");
  }
  if (groups != nullptr) line += ", " + std::to_string(groups->size()) + (groups->size() == 1 ? " group" : " groups") + " found";
  if (!indexPath.empty()) line += "; open " + escapeControls(indexPath);
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

bool writeReadableResults(const TConfig& config, const TFiles& files, const std::vector<std::string>& archivedTexts,
                          const TPreProc& preProc, const TComparison& comparison, const TSavedReports& saved) {
  const bool groupsAsked = config.classLayout && !config.groupsFile.empty();
  if (config.summaryFile.empty() && config.htmlReport.empty() && !groupsAsked) return true;
  const std::vector<TPairResult>& pairs = comparison.pairs;
  // Without a reports folder no report was written.
  const std::vector<char> reportWritten =
      saved.reportWritten.size() == pairs.size() ? saved.reportWritten : std::vector<char>(pairs.size(), 0);
  const std::vector<size_t> order = rankedPairs(pairs);
  std::vector<TGroup> groups;
  if (config.classLayout) groups = findGroups(pairs, config.groupMinSimilarity);
  bool result = true;
  if (!config.summaryFile.empty()) {
    result = writeSummary(config.summaryFile, files, pairs, reportWritten, order, config.classLayout) && result;
  }
  if (groupsAsked) result = writeGroups(config.groupsFile, files, groups, pairs) && result;
  size_t pagesWritten = 0;
  std::string indexPath;
  if (!config.htmlReport.empty()) {
    const TReadable in{config,       files, archivedTexts, preProc, comparison, reportWritten, order,
                       config.classLayout ? &groups : nullptr};
    result = writeHtml(in, pagesWritten, indexPath) && result;
  }
  const size_t summaryPairs = static_cast<size_t>(std::count(reportWritten.begin(), reportWritten.end(), 1));
  tellResults(config, summaryPairs, pagesWritten, config.classLayout ? &groups : nullptr, indexPath);
  return result;
}
