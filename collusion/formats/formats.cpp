/*
 * Works out a file's format from its bytes and name, then hands the bytes to the reader for that
 * format. The format detectFormat returns is what formattedText switches on, and formatReaders
 * supplies the settings its PDF branch needs. Nothing is kept between calls: results and error
 * messages travel through the arguments and return values.
 */
#include "formats/formats.h"

#include <algorithm>

#include "htmltext/htmltext.h"
#include "officetext/officetext.h"
#include "pdftext/pdftext.h"
#include "rtf/rtf.h"
#include "zip/zip.h"

namespace {

constexpr std::string_view kOdtMimetype = "application/vnd.oasis.opendocument.text";

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass through
// as they are.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// prefix must be given in lower case, because only text is lowered: "<HTML>" matches "<html", but
// a prefix "<HTML" would match nothing.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lowered(text[i]) != prefix[i]) return false;
  }
  return true;
}

// The extension of the last name in path, lower case, without its dot.
std::string extensionOf(std::string_view name) {
  // Cutting at the last separator of either kind comes first, so that "folder.pdf/essay" has no
  // extension instead of "pdf/essay".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::string();
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), lowered);
  return extension;
}

// bytes after a UTF-8 byte-order mark and white space.
std::string_view startOf(std::string_view bytes) {
  // The mark goes first, since its bytes are not blanks and the search below would stop at them.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const size_t first = bytes.find_first_not_of(" \t\r\n\f");
  return first == std::string_view::npos ? std::string_view() : bytes.substr(first);
}

bool isOdt(std::string_view bytes) {
  std::string mimetype;
  std::string error;
  // Compared as a prefix, so a line end after the type does no harm, while
  // "application/vnd.oasis.opendocument.spreadsheet" differs at "spreadsheet" and fails.
  return zipMember(bytes, "mimetype", 256, mimetype, error) &&
         startOf(mimetype).substr(0, kOdtMimetype.size()) == kOdtMimetype;
}

}  // namespace

const char* formatName(TDocumentFormat format) {
  switch (format) {
    case TDocumentFormat::docx:
      return "DOCX";
    case TDocumentFormat::odt:
      return "ODT";
    case TDocumentFormat::rtf:
      return "RTF";
    case TDocumentFormat::html:
      return "HTML";
    case TDocumentFormat::pdf:
      return "PDF";
    case TDocumentFormat::text:
      break;
  }
  return "text";
}

TDocumentFormat detectFormat(std::string_view name, std::string_view bytes) {
  // The two signatures are those of an archive's first member and of an empty archive. An archive
  // that is neither DOCX nor ODT falls through to the checks on its name.
  if (bytes.substr(0, 4) == "PK\x03\x04" || bytes.substr(0, 4) == "PK\x05\x06") {
    if (zipHas(bytes, "word/document.xml")) return TDocumentFormat::docx;
    if (isOdt(bytes)) return TDocumentFormat::odt;
  }
  const std::string extension = extensionOf(name);
  // A text file may well begin with markup (a web course's page source): only a file not named
  // as text is taken for PDF, RTF or HTML by its start.
  if (extension != "txt") {
    const std::string_view start = startOf(bytes);
    if (start.substr(0, 5) == "%PDF-") return TDocumentFormat::pdf;
    if (start.substr(0, 5) == "{\\rtf") return TDocumentFormat::rtf;
    if (startsWithNoCase(start, "<!doctype html") || startsWithNoCase(start, "<html")) return TDocumentFormat::html;
  }
  if (extension == "htm" || extension == "html") return TDocumentFormat::html;
  if (extension == "docx") return TDocumentFormat::docx;
  if (extension == "odt") return TDocumentFormat::odt;
  if (extension == "rtf") return TDocumentFormat::rtf;
  if (extension == "pdf") return TDocumentFormat::pdf;
  return TDocumentFormat::text;
}

TFormatReaders formatReaders(const std::string& pdfToText) {
  TFormatReaders readers;
  readers.pdfToText = findPdfToText(pdfToText);
  // Kept beside the search result so that formattedText can tell "none was found" from "the one
  // named was not found".
  readers.pdfToTextAsked = pdfToText;
  return readers;
}

bool formattedText(TDocumentFormat format, const std::string& path, std::string_view bytes,
                   const TFormatReaders& readers, uint64_t limit, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  // What a password-protected Word or OpenDocument file is saved as, and Word 97-2003's own format.
  if ((format == TDocumentFormat::docx || format == TDocumentFormat::odt) &&
      bytes.substr(0, 8) == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") {
    // Such bytes do not start with "PK", so detectFormat reaches docx or odt for them by the
    // extension alone.
    error = "an encrypted document, or one saved in the older binary format, which is not read";
    return false;
  }
  bool read = false;
  switch (format) {
    case TDocumentFormat::docx:
      read = docxText(bytes, text, error);
      break;
    case TDocumentFormat::odt:
      read = odtText(bytes, text, error);
      break;
    case TDocumentFormat::rtf:
      read = rtfText(bytes, text, error);
      break;
    case TDocumentFormat::html:
      read = htmlText(bytes, text, error);
      break;
    case TDocumentFormat::pdf:
      if (readers.pdfToText.empty()) {
        error = readers.pdfToTextAsked.empty() ? "no PDF-to-text program (pdftotext) was found; name one with pdfToText"
                                               : pdfToTextNotFound(readers.pdfToTextAsked);
        return false;
      }
      // The minimum is taken in 64 bits before the cast: with a 32-bit size_t a limit of
      // UINT64_MAX becomes 2147483647 and is not cut off by the conversion.
      read = pdfText(readers.pdfToText, path, readers.pdfSeconds,
                     static_cast<size_t>(std::min<uint64_t>(limit, SIZE_MAX / 2)), text, error);
      break;
    case TDocumentFormat::text:
      error = "not a document format";
      return false;
  }
  // Only the PDF reader is given the limit; the others build their whole text before it is
  // measured here. A text of exactly limit bytes passes.
  if (read && text.size() > limit) {
    read = false;
    error = "its text is larger than this run can hold";
  }
  // Drops whatever a failed reader had already written, and the swap also gives back the memory,
  // which clear() need not do.
  if (!read) std::string().swap(text);
  return read;
}
