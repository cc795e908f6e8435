// The class layout's page, text files and marks as the bytes they are written as.
#include "pages/classfiles.h"

#include <algorithm>

#include "base/text.h"
#include "base/textwriter.h"
#include "pages/assets.h"
#include "pages/html.h"
#include "pages/pagework.h"
#include "results/figures.h"

namespace {

// Builds the class layout's pair page and the scripts that fill it. The page holds no document: it
// carries kClassViewerScript, which loads the text and marks scripts, and these hand over their
// data by calling txText and txPair. Both sides must therefore agree on argument order, field
// names and numbering, which counts documents from 1 in the scripts and from 0 here.
void appendScriptString(std::string& out, std::string_view text) {
  out += '"';
  // The encoding of these short strings is not passed in, so it is tested here; document text has
  // its own flag.
  appendScriptText(out, text, isValidUtf8(text));
  out += '"';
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
  // The browser slices text by UTF-16 units while passages count bytes. In "é ab" the passage "ab"
  // is bytes 3 to 5 but units 2 to 4, as é takes two bytes and one unit.
  if (!shown.sameUnits) toShownUnits(shown.bytes, shown.utf8, offsets);
  out += '[';
  for (size_t k = 0; k < passages.size(); ++k) {
    if (k > 0) out += ',';
    // The remainder keeps the class within c0 to c7: colour 10 becomes c2.
    out += std::to_string(offsets[2 * k]) + ',' + std::to_string(offsets[2 * k + 1]) + ',' +
           std::to_string(passages[k].colour % 8) + ',' + std::to_string(passages[k].counterpart);
  }
  out += ']';
}

}  // namespace

std::string classViewerPage(const TClassViewer& viewer) {
  // Written even with no renamed files, as an empty object, because the viewer script looks up
  // every file name in it.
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
  // The viewer script finds its elements by id as it runs, so the script element comes after main,
  // and txRenamed is declared ahead of the script that reads it.
  return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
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
         renamed + kClassViewerScript + "\n" + kPageScript + "\n</script>\n</body>\n</html>\n";
}

std::string classTextScript(int32_t document, const std::string& name, const TShownDocument& shown) {
  std::string out = "txText(" + std::to_string(document + 1) + ",{name:";
  // Leaves an eighth extra for escapes and 256 bytes for the rest: 800 bytes of text reserve 1156.
  out.reserve(shown.bytes.size() + shown.bytes.size() / 8 + 256);
  appendScriptString(out, name);
  out += ",notes:[";
  // Still a complete call, but without a text field; the viewer then shows the note and removes
  // the empty pane.
  if (!shown.readable) {
    out += "[\"note warn\",\"The document could not be read again for this page.\"]]});\n";
    return out;
  }
  std::string notes;
  if (!shown.utf8) notes += "[\"note\",\"\\u00a0Not UTF-8: shown as Windows-1252 (Western European).\"]";
  if (!shown.whole) {
    // The comma is needed only when the encoding note stands before this one.
    notes += std::string(notes.empty() ? "" : ",") + "[\"note warn\",\"\\u00a0Only the first " +
             sizeText(shown.bytes.size()) + " of " + sizeText(shown.fileSize) +
             " are shown and searched for shared passages.\"]";
  }
  out += notes + "],text:\"";
  appendScriptText(out, shown.bytes, shown.utf8);
  out += "\"});\n";
  return out;
}

std::string classPairMarks(const TPairResult& pair, const std::string& back, const TShownDocument& first,
                           const TShownDocument& second, const TPassagePair& passages) {
  // Documents 0 and 1 become txPair(1,2,...), stored under the key 1-2 that the page address
  // names. Similarity and both shares travel as finished text, the counts as numbers.
  std::string out = "txPair(" + std::to_string(pair.first + 1) + "," + std::to_string(pair.second + 1) + ",{s:\"" +
                    fractionText(pair.similarity) + "\",c1:\"" + fractionText(containment(pair.common, pair.chunks1)) +
                    "\",c2:\"" + fractionText(containment(pair.common, pair.chunks2)) +
                    "\",k:" + std::to_string(pair.common) + ",n1:" + std::to_string(pair.chunks1) +
                    ",n2:" + std::to_string(pair.chunks2) + ",back:";
  appendScriptString(out, back);
  out += ",m1:";
  // Each side's offsets are converted against its own document, so the passages must stay matched
  // with it.
  appendClassMarks(out, first, passages.first);
  out += ",m2:";
  appendClassMarks(out, second, passages.second);
  out += "});\n";
  return out;
}

bool writeScriptFile(const TOutputFolder& folder, const std::string& path, const std::string& content) {
  TTextWriter writer;
  // The writer takes the name below the folder: with prefix "out/", "out/text-1.js" becomes
  // "text-1.js". The minimum keeps substr from throwing when the path is shorter than the prefix.
  if (!writer.open(folder, path.substr(std::min(folder.prefix().size(), path.size())))) return false;
  writer.write(content);
  // The result of closing is the function's result, so a failure there reaches the caller.
  return writer.close();
}
