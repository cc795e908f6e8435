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
#include "base/textfile.h"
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
    rows += classLayout ? csvClassRow(pair, first.givenPath(), second.givenPath(), first.displayName(),
                                      second.displayName())
                        : csvRow(pair, first.givenPath(), second.givenPath());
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

// The class layout's pages hold no document text: each document's text is written once, in a
// script file of its own beside the pages, and the page marks its passages in it as it opens.
// Marks come four numbers each: begin, end (code units of the text), colour and counterpart.
const char* const kClassTextScript =
    "function txShow(id,other,n,file,m){var pre=document.getElementById(id),t=txTexts[n];"
    "if(typeof t!=='string'){var p=document.createElement('p');p.className='note warn';"
    "p.textContent='\\u00a0The text of this document is in '+file+', which could not be read: keep it beside "
    "this page.';pre.parentNode.replaceChild(p,pre);return}"
    "var f=document.createDocumentFragment(),at=0;"
    "for(var k=0;k+3<m.length;k+=4){var b=m[k],e=m[k+1];"
    "if(b>at)f.appendChild(document.createTextNode(t.slice(at,b)));"
    "var x=document.createElement('mark');x.id=id+'-'+k/4;x.className='c'+m[k+2];"
    "if(m[k+3]>=0){x.tabIndex=0;x.setAttribute('data-to',other+'-'+m[k+3]);"
    "x.title='Shared passage: click or press Enter to see it in the other document'}"
    "x.textContent=t.slice(b,e);f.appendChild(x);at=e}"
    "if(at<t.length)f.appendChild(document.createTextNode(t.slice(at)));pre.appendChild(f)}";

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

// The class layout's side: its heading and notes, and the place its text goes.
std::string classSide(const char* side, const std::string& path, const TShownDocument& shown) {
  std::string out = std::string("<section aria-label=\"") + (side[1] == '1' ? "First" : "Second") +
                    " document\"><h2><bdi>" + htmlName(path) + "</bdi></h2>\n";
  if (!shown.readable) {
    return out + "<p class=\"note warn\">The document could not be read again for this page.</p></section>\n";
  }
  if (!shown.utf8) out += "<p class=\"note\">&nbsp;Not UTF-8: shown as Windows-1252 (Western European).</p>\n";
  if (!shown.whole) {
    out += "<p class=\"note warn\">&nbsp;Only the first " + sizeText(shown.bytes.size()) + " of " +
           sizeText(shown.fileSize) + " are shown and searched for shared passages.</p>\n";
  }
  return out + "<pre class=\"text\" id=\"" + side + "\" tabindex=\"0\"></pre></section>\n";
}

// The page script's call that fills a side: the text's number and file, and its marks.
std::string classSideCall(const char* side, const char* otherSide, int32_t document, const std::string& textName,
                          const TShownDocument& shown, const std::vector<TPassage>& passages) {
  std::vector<uint32_t> offsets;
  offsets.reserve(passages.size() * 2);
  for (const TPassage& passage : passages) {
    offsets.push_back(passage.begin);
    offsets.push_back(passage.end);
  }
  if (!shown.sameUnits) toShownUnits(shown.bytes, shown.utf8, offsets);
  std::string out = std::string("txShow(\"") + side + "\",\"" + otherSide + "\"," + std::to_string(document + 1) +
                    ",\"";
  appendScriptText(out, textName, true);
  out += "\",[";
  for (size_t k = 0; k < passages.size(); ++k) {
    if (k > 0) out += ',';
    out += std::to_string(offsets[2 * k]) + ',' + std::to_string(offsets[2 * k + 1]) + ',' +
           std::to_string(passages[k].colour % 8) + ',' + std::to_string(passages[k].counterpart);
  }
  return out + "]);\n";
}

// A document's text for the class layout's pages, as the script its pages load.
bool writeClassText(const TOutputFolder& folder, const std::string& path, int32_t document,
                    const TShownDocument& shown) {
  TTextWriter writer;
  if (!writer.open(folder, path.substr(std::min(folder.prefix().size(), path.size())))) return false;
  std::string out = "txText(" + std::to_string(document + 1) + ",\"";
  out.reserve(shown.bytes.size() + shown.bytes.size() / 8 + 32);
  appendScriptText(out, shown.bytes, shown.utf8);
  out += "\");\n";
  writer.write(out);
  return writer.close();
}

// What a page says beyond its pair: the names it gives the documents and, in the class layout,
// the index page that lists it and what the study left out.
struct TPageView {
  std::string firstName;
  std::string secondName;
  bool classLayout = false;
  std::string back = "index.html";
  size_t leftOutChunks = 0;
  int minPassageWords = 1;
  // The class layout's text files of the two documents, and the style and script all pages share.
  std::string firstText;
  std::string secondText;
  std::string styleFile;
  std::string scriptFile;
};

// The class layout's style sheet and script, written once for all its pages; false when one could
// not be written.
bool writeClassShared(const std::string& stylePath, const std::string& scriptPath) {
  TTextWriter style;
  if (!style.open(stylePath)) return false;
  style.write(std::string(kPageStyle) + kPrintStyle + "\n");
  if (!style.close()) return false;
  TTextWriter script;
  if (!script.open(scriptPath)) return false;
  script.write(std::string("var txTexts={};function txText(n,t){txTexts[n]=t}\n") + kClassTextScript + "\n" +
               kPageScript + "\n");
  return script.close();
}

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
  if (view.classLayout) {
    std::string notes;
    if (view.leftOutChunks > 0) {
      notes += "<p class=\"note\">Wording of the class template or common to many documents (" +
               std::to_string(view.leftOutChunks) +
               " chunks in this study) is left out: the counts above leave it out and it is not marked.</p>\n";
    }
    const std::string head =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        fractionText(pair.similarity) + " " + titleNames + "</title>\n<link rel=\"stylesheet\" href=\"" +
        htmlName(view.styleFile) + "\">\n</head>\n<body>\n<header>\n<a class=\"screen\" href=\"" + view.back +
        "\">&larr; All pairs</a>\n<h1>" + names + "</h1>\n<dl>\n<div><dt>Similarity</dt><dd>" +
        fractionText(pair.similarity) +
        "</dd></div>\n<div title=\"The share of the first document's chunks that the second also holds\"><dt>Share of "
        "first</dt><dd>" + fractionText(containment(pair.common, pair.chunks1)) +
        "</dd></div>\n<div title=\"The share of the second document's chunks that the first also holds\"><dt>Share "
        "of second</dt><dd>" + fractionText(containment(pair.common, pair.chunks2)) +
        "</dd></div>\n<div><dt>Shared chunks</dt><dd>" + std::to_string(pair.common) +
        "</dd></div>\n<div><dt>Chunks, first</dt><dd>" + std::to_string(pair.chunks1) +
        "</dd></div>\n<div><dt>Chunks, second</dt><dd>" + std::to_string(pair.chunks2) +
        "</dd></div>\n<div><dt>Shared passages</dt><dd>" + std::to_string(passages.first.size()) +
        "</dd></div>\n</dl>\n" + notes + "<p class=\"note\">Passages of the same colour hold the same wording" +
        (view.minPassageWords > 1 ? "; those shorter than " + std::to_string(view.minPassageWords) +
                                        " words are not marked"
                                  : std::string()) +
        ".<span class=\"screen\"> Click a passage, or press Tab to reach it and Enter, to scroll the other document "
        "to it.</span></p>\n<noscript><p class=\"note warn\">This page shows the documents with JavaScript, "
        "which is off.</p></noscript>\n</header>\n<main>\n";
    writer.write(head);
    std::string body = classSide("d1", firstPath, first) + classSide("d2", secondPath, second) +
                       "</main>\n<script src=\"" + htmlName(view.scriptFile) + "\"></script>\n";
    std::string calls;
    const struct {
      const char* side;
      const char* otherSide;
      const TShownDocument& shown;
      const std::string& text;
      int32_t document;
      const std::vector<TPassage>& passages;
    } sides[] = {{"d1", "d2", first, view.firstText, pair.first, passages.first},
                 {"d2", "d1", second, view.secondText, pair.second, passages.second}};
    for (const auto& side : sides) {
      if (!side.shown.readable) continue;
      body += "<script src=\"" + htmlName(side.text) + "\"></script>\n";
      calls += classSideCall(side.side, side.otherSide, side.document, side.text, side.shown, side.passages);
    }
    writer.write(body + "<script>\n" + calls + "</script>\n</body>\n</html>\n");
    return writer.close();
  } else {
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
  }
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
    const std::string first = attributeText(files.document(pair.first)->givenPath());
    const std::string second = attributeText(files.document(pair.second)->givenPath());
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
  std::vector<std::string> textsLost;  // the class layout's text files that could not be written
};

// What the HTML phase works from.
struct TReadable {
  const TConfig& config;
  const TFiles& files;
  const TPreProc& preProc;
  const TComparison& comparison;
  const std::vector<char>& reportWritten;
  const std::vector<size_t>& order;
  const std::vector<TGroup>* groups;  // the class layout's
};

std::string displayNameOf(const TFiles& files, int32_t document) { return files.document(document)->displayName(); }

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

// Writes the pages and the index; pagesWritten gets the number of pair pages written and
// indexPath the index's path when it was written.
bool writeHtml(const TReadable& in, size_t& pagesWritten, std::string& indexPath) {
  const TConfig& config = in.config;
  const TFiles& files = in.files;
  const std::vector<TPairResult>& pairs = in.comparison.pairs;
  const std::vector<char>& reportWritten = in.reportWritten;
  const bool classLayout = config.classLayout;
  std::vector<size_t> pagePairs;
  std::vector<std::pair<int32_t, int32_t>> uses;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].similarity < config.htmlMinSimilarity) continue;
    pagePairs.push_back(i);
    // A pair without its report gets no page, and needs no document.
    if (reportWritten[i]) uses.emplace_back(pairs[i].first, pairs[i].second);
  }
  std::vector<size_t> useOf(pagePairs.size(), 0);
  for (size_t task = 0, use = 0; task < pagePairs.size(); ++task) {
    useOf[task] = use;
    if (reportWritten[pagePairs[task]]) ++use;
  }
  const TLeftOutChunks leftOut(in.comparison.leftOutChunks);
  // Each document is read and prepared once for all its pages while the budget holds them.
  TShownDocuments documents(files, normaliserFor(in.preProc), config.gramsSize, classLayout ? &leftOut : nullptr, uses,
                            shownBudget());
  TPassageRules rules;
  rules.gramsSize = config.gramsSize;
  if (classLayout) {
    rules.minWords = static_cast<size_t>(std::max(1, config.htmlMinPassageWords));
    rules.distinctNeighbours = true;
  }

  // The class layout's pages link back to the index page that lists them: its names are claimed first.
  std::vector<std::string> indexPaths;
  std::vector<size_t> rankOf;
  if (classLayout) {
    for (size_t page = 0; page < indexPageCount(in.order.size()); ++page) {
      indexPaths.push_back(claimOutput(joinPath(config.htmlReport, indexPageName(page))));
    }
    rankOf.resize(pairs.size());
    for (size_t rank = 0; rank < in.order.size(); ++rank) rankOf[in.order[rank]] = rank;
  }

  // The class layout writes each document's text once, with the first page that shows it; names
  // are claimed in that order.
  std::vector<std::string> textPaths;
  std::vector<size_t> textTask;
  std::string stylePath;
  std::string scriptPath;
  if (classLayout) {
    stylePath = claimOutput(joinPath(config.htmlReport, "pairs.css"));
    scriptPath = claimOutput(joinPath(config.htmlReport, "pairs.js"));
    textPaths.resize(static_cast<size_t>(std::max(0, files.size())));
    textTask.assign(textPaths.size(), SIZE_MAX);
    for (size_t task = 0; task < pagePairs.size(); ++task) {
      const TPairResult& pair = pairs[pagePairs[task]];
      if (!reportWritten[pagePairs[task]]) continue;
      for (const int32_t document : {pair.first, pair.second}) {
        const size_t d = static_cast<size_t>(document);
        if (textTask[d] != SIZE_MAX) continue;
        textTask[d] = task;
        textPaths[d] = claimOutput(joinPath(config.htmlReport, "text-" + std::to_string(document + 1) + ".js"));
      }
    }
  }

  std::vector<std::string> pages(pairs.size());
  // Only the pages between work and emit are held, a few dozen: not one result per page of a
  // study of millions of pairs.
  std::mutex resultsLock;
  std::map<size_t, TPageResult> results;
  bool result = true;
  bool folderMissing = false;
  // Without the folder the pages say so, once.
  if (classLayout && !pagePairs.empty() && !writeClassShared(stylePath, scriptPath) &&
      pathExists(config.htmlReport)) {
    logWarning("warning_html_not_written", joinPath(config.htmlReport, "pairs.*"));
    result = false;
  }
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
        const std::shared_ptr<const TShownDocument> first = documents.get(pair.first, useOf[task]);
        const std::shared_ptr<const TShownDocument> second = documents.get(pair.second, useOf[task]);
        const TPassagePair passages = findPassages(first->match, first->bytes, second->match, second->bytes, rules);
        TPageView view;
        if (classLayout) {
          view.classLayout = true;
          view.firstName = displayNameOf(files, pair.first);
          view.secondName = displayNameOf(files, pair.second);
          view.back = fileNameOf(indexPaths[rankOf[i] / kIndexRowsPerPage]);
          view.leftOutChunks = in.comparison.leftOutChunks.size();
          view.minPassageWords = config.htmlMinPassageWords;
          view.styleFile = fileNameOf(stylePath);
          view.scriptFile = fileNameOf(scriptPath);
          view.firstText = fileNameOf(textPaths[static_cast<size_t>(pair.first)]);
          view.secondText = fileNameOf(textPaths[static_cast<size_t>(pair.second)]);
        } else {
          view.firstName = files.document(pair.first)->givenPath();
          view.secondName = files.document(pair.second)->givenPath();
        }
        TCapturedOutputFailures lost;
        if (classLayout) {
          for (const auto& [document, shown] : {std::pair(pair.first, first.get()), std::pair(pair.second, second.get())}) {
            const size_t d = static_cast<size_t>(document);
            if (textTask[d] != task || !shown->readable) continue;
            if (!writeClassText(folder, textPaths[d], document, *shown)) out.textsLost.push_back(textPaths[d]);
          }
        }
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
        for (const std::string& path : out.textsLost) {
          logWarning("warning_html_not_written", path);
          result = false;
        }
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
  if (classLayout) {
    if (!writeClassIndex(in, indexPaths, pages, folderMissing)) return false;
    indexPath = indexPaths.front();
    return result;
  }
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
        groups, pairs, [&](int32_t document) { return files.document(document)->givenPath(); },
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
  line += config.htmlReport.empty() ? std::to_string(summaryPairs) + " pairs in the summary"
                                    : std::to_string(pagesWritten) + " pair pages written";
  if (groups != nullptr) line += ", " + std::to_string(groups->size()) + (groups->size() == 1 ? " group" : " groups") + " found";
  if (!indexPath.empty()) line += "; open " + escapeControls(indexPath);
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

bool writeReadableResults(const TConfig& config, const TFiles& files, const TPreProc& preProc,
                          const TComparison& comparison, const TSavedReports& saved) {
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
    const TReadable in{config, files, preProc, comparison, reportWritten, order, config.classLayout ? &groups : nullptr};
    result = writeHtml(in, pagesWritten, indexPath) && result;
  }
  const size_t summaryPairs = static_cast<size_t>(std::count(reportWritten.begin(), reportWritten.end(), 1));
  tellResults(config, summaryPairs, pagesWritten, config.classLayout ? &groups : nullptr, indexPath);
  return result;
}
