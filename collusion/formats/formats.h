// Which format a document is in, and the text a reader sees in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TDocumentFormat { text, docx, odt, rtf, html, pdf };

// "DOCX", "ODT", "RTF", "HTML", "PDF"; "text".
const char* formatName(TDocumentFormat format);

// The format of the file named name (a path or a bare name) that holds bytes, by its content first:
// a zip archive holding word/document.xml is DOCX, one whose mimetype member names an OpenDocument
// text ODT; unless the name ends in ".txt", "%PDF-" at the start (after blanks or a UTF-8
// byte-order mark) is PDF, "{\rtf" RTF, a doctype or <html> HTML. Then by its extension: ".htm" and
// ".html" are HTML, and ".docx", ".odt", ".rtf" and ".pdf" the format they name, so that such a
// file its reader cannot read is named rather than compared as bytes. Anything else is text.
TDocumentFormat detectFormat(std::string_view name, std::string_view bytes);

// How the readers that are not in the program are run.
struct TFormatReaders {
  std::string pdfToText;  // the PDF-to-text program; empty when none was found
  std::string pdfToTextAsked;  // what "pdfToText" named, for the warning when it was not found
  int pdfSeconds = 120;        // the longest one PDF may take
};

// The readers for a run: pdfToText is the configured PDF-to-text program, empty to look for
// pdftotext on the PATH.
TFormatReaders formatReaders(const std::string& pdfToText);

// The text of a document of format (not text) as UTF-8, one line per paragraph, each ended by
// "\n". bytes are the file's bytes as they are; path is the file, for the readers that run a
// program on it. limit bounds the text. False, with text empty and a short English reason in
// error, when the document cannot be read.
bool formattedText(TDocumentFormat format, const std::string& path, std::string_view bytes,
                   const TFormatReaders& readers, uint64_t limit, std::string& text, std::string& error);
