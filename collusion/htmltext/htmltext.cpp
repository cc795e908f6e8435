// Reading HTML: the bytes decoded to UTF-8 by our own rules, then libxml2's HTML parser streams
// elements and text to a handler that keeps what a browser shows; no tree is built.
#include "htmltext/htmltext.h"

#include <libxml/HTMLparser.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/text.h"
#include "htmltext/source.h"

namespace {

// --- Text -------------------------------------------------------------------------------------------

enum class TElement : uint8_t {
  other,      // inline: its text runs on in the line
  block,      // a line of its own
  preformatted,
  cell,       // apart from the cell before by a blank
  lineBreak,  // <br>
  hidden,     // no text a reader sees
};

struct TNamedElement {
  std::string_view name;
  TElement kind;
};

// In byte order of the names, for a binary search; the parser gives names in lower case.
constexpr TNamedElement kElements[] = {
    {"address", TElement::block},
    {"article", TElement::block},
    {"aside", TElement::block},
    {"audio", TElement::hidden},  // fallback for browsers without audio
    {"blockquote", TElement::block},
    {"body", TElement::block},
    {"br", TElement::lineBreak},
    {"canvas", TElement::hidden},
    {"caption", TElement::block},
    {"center", TElement::block},
    {"datalist", TElement::hidden},
    {"dd", TElement::block},
    {"details", TElement::block},
    {"dialog", TElement::block},
    {"dir", TElement::block},
    {"div", TElement::block},
    {"dl", TElement::block},
    {"dt", TElement::block},
    {"fieldset", TElement::block},
    {"figcaption", TElement::block},
    {"figure", TElement::block},
    {"footer", TElement::block},
    {"form", TElement::block},
    {"h1", TElement::block},
    {"h2", TElement::block},
    {"h3", TElement::block},
    {"h4", TElement::block},
    {"h5", TElement::block},
    {"h6", TElement::block},
    {"head", TElement::hidden},
    {"header", TElement::block},
    {"hgroup", TElement::block},
    {"hr", TElement::block},
    {"html", TElement::block},
    {"iframe", TElement::hidden},  // fallback for browsers without frames
    {"legend", TElement::block},
    {"li", TElement::block},
    {"listing", TElement::preformatted},
    {"main", TElement::block},
    {"menu", TElement::block},
    {"nav", TElement::block},
    {"noembed", TElement::hidden},
    {"noframes", TElement::hidden},
    {"noscript", TElement::hidden},  // browsers run scripts
    {"ol", TElement::block},
    {"p", TElement::block},
    {"plaintext", TElement::preformatted},
    {"pre", TElement::preformatted},
    {"rp", TElement::hidden},  // ruby's parentheses, for browsers without ruby
    {"rt", TElement::hidden},  // ruby guide text above the base text
    {"script", TElement::hidden},
    {"section", TElement::block},
    {"style", TElement::hidden},
    {"summary", TElement::block},
    {"table", TElement::block},
    {"tbody", TElement::block},
    {"td", TElement::cell},
    {"template", TElement::hidden},
    {"textarea", TElement::preformatted},
    {"tfoot", TElement::block},
    {"th", TElement::cell},
    {"thead", TElement::block},
    {"title", TElement::hidden},  // the window's, not the page's
    {"tr", TElement::block},
    {"ul", TElement::block},
    {"video", TElement::hidden},
    {"xmp", TElement::preformatted},
};
static_assert(std::is_sorted(std::begin(kElements), std::end(kElements),
                             [](const TNamedElement& a, const TNamedElement& b) { return a.name < b.name; }));

TElement elementKind(std::string_view name) {
  const auto at = std::lower_bound(std::begin(kElements), std::end(kElements), name,
                                   [](const TNamedElement& entry, std::string_view key) { return entry.name < key; });
  return at != std::end(kElements) && at->name == name ? at->kind : TElement::other;
}

// The lines being written.
class TLines {
 public:
  explicit TLines(std::string& text) : text(text) {}

  void endLine() {
    if (lineHasText()) text.push_back('\n');
    blankDue = false;
  }
  // A blank between two pieces of a line; none at its start or end.
  void blank() { blankDue = lineHasText(); }

  // Text from the parser, white space collapsed or, when preformatted, kept as it stands.
  void append(std::string_view bytes, bool preformatted) {
    for (size_t at = 0; at < bytes.size();) {
      char32_t c = 0;
      at += utf8CharAt(bytes, at, c);
      if (c == '\n' && preformatted) {
        text.push_back('\n');
        blankDue = false;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        if (preformatted) {
          text.push_back(' ');
        } else if (lineHasText()) {
          blankDue = true;
        }
      } else {
        appendCharacter(c);
      }
    }
  }
  // A line end inside preformatted text: it may end an empty line.
  void lineEnd() {
    text.push_back('\n');
    blankDue = false;
  }

 private:
  bool lineHasText() const { return !text.empty() && text.back() != '\n'; }

  void appendCharacter(char32_t c) {
    // &#150; and its like stand for Windows-1252's characters, as browsers read them.
    if (c >= 0x80 && c < 0xA0) c = windows1252Char(static_cast<unsigned char>(c));
    if (c < 0x20 || c == 0x7F || c == 0xAD) return;
    if (std::exchange(blankDue, false)) text.push_back(' ');
    appendUtf8(text, c);
  }

  std::string& text;
  bool blankDue = false;
};

// What the parser streams, turned into lines; one handler reads every part of a document that the
// nesting limit cuts it into.
class THandler {
 public:
  THandler(std::string_view source, std::string& text) : source(source), lines(text) {}

  static xmlSAXHandler callbacks() {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;  // so that serror is read
    sax.startDocument = [](void* handler) { static_cast<THandler*>(handler)->started = true; };
    sax.startElement = [](void* handler, const xmlChar* name, const xmlChar**) {
      static_cast<THandler*>(handler)->startElement(reinterpret_cast<const char*>(name));
    };
    sax.endElement = [](void* handler, const xmlChar*) { static_cast<THandler*>(handler)->endElement(); };
    sax.characters = [](void* handler, const xmlChar* characters, int length) {
      static_cast<THandler*>(handler)->characters(reinterpret_cast<const char*>(characters), length);
    };
    sax.ignorableWhitespace = sax.characters;
    sax.cdataBlock = sax.characters;  // script and style, never shown
    sax.serror = [](void*, auto) {};  // the parser's errors are the document's, and it recovers
    return sax;
  }

  // Reads source from from on as a document of its own, ending its last line; false when the
  // parser gave no document.
  bool readPart(htmlParserCtxtPtr parser, size_t from);

  // Where the next part starts; npos when the document is read.
  size_t next() const { return resumeAt < source.size() ? resumeAt : std::string_view::npos; }

 private:
  struct TOpen {
    const char* name;  // the parser's, valid while it parses
    TElement kind;
  };

  struct TInput {
    std::string_view bytes;
    size_t at;
  };

  // Hands the parser source a piece at a time, never cutting a character in two.
  static int read(void* context, char* buffer, int length) {
    TInput& input = *static_cast<TInput*>(context);
    size_t count = std::min(static_cast<size_t>(std::max(length, 0)), input.bytes.size() - input.at);
    if (input.at + count < input.bytes.size()) {
      while (count > 0 && (static_cast<unsigned char>(input.bytes[input.at + count]) & 0xC0) == 0x80) --count;
    }
    std::memcpy(buffer, input.bytes.data() + input.at, count);
    input.at += count;
    return static_cast<int>(count);
  }

  void startElement(const char* name);
  void endElement();
  void characters(const char* characters, int length);
  void cut(const char* name);

  std::string_view source;
  TLines lines;
  htmlParserCtxtPtr parser = nullptr;
  size_t partStart = 0;
  size_t resumeAt = std::string_view::npos;
  std::vector<TOpen> open;
  size_t hidden = 0;        // open elements whose text no reader sees
  size_t preformatted = 0;  // open elements that keep their white space
  bool preStart = false;    // right after a preformatted element's start tag
  bool started = false;     // the parser began a document
  bool stopped = false;     // the part was cut; what the parser still reports is not read
};

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                              HTML_PARSE_IGNORE_ENC;

bool THandler::readPart(htmlParserCtxtPtr context, size_t from) {
  parser = context;
  partStart = from;
  resumeAt = std::string_view::npos;
  started = stopped = false;
  TInput input{source, from};
  // "UTF-8" with IGNORE_ENC: the parser neither guesses nor follows the document's own charset.
  const htmlDocPtr document = htmlCtxtReadIO(context, read, nullptr, &input, nullptr, "UTF-8", kParseOptions);
  if (document != nullptr) xmlFreeDoc(document);  // none is built without the tree builder's callbacks
  open.clear();
  hidden = preformatted = 0;
  preStart = false;
  lines.endLine();
  return started;
}

void THandler::startElement(const char* name) {
  if (stopped) return;
  preStart = false;
  const TElement kind = elementKind(name);
  if (open.size() >= kHtmlDeepestNesting) {
    cut(name);
    return;
  }
  open.push_back({name, kind});
  if (kind == TElement::hidden) ++hidden;
  if (hidden > 0) return;
  switch (kind) {
    case TElement::block:
      lines.endLine();
      break;
    case TElement::preformatted:
      lines.endLine();
      ++preformatted;
      preStart = true;
      break;
    case TElement::cell:
      lines.blank();
      break;
    case TElement::lineBreak:
      if (preformatted > 0) {
        lines.lineEnd();
      } else {
        lines.blank();
      }
      break;
    case TElement::other:
    case TElement::hidden:
      break;
  }
}

void THandler::endElement() {
  if (stopped || open.empty()) return;
  preStart = false;
  const TElement kind = open.back().kind;
  open.pop_back();
  if (kind == TElement::hidden) {
    --hidden;
    return;
  }
  if (hidden > 0) return;
  if (kind == TElement::block) lines.endLine();
  if (kind == TElement::preformatted) {
    lines.endLine();
    --preformatted;
  }
}

void THandler::characters(const char* characters, int length) {
  if (stopped || hidden > 0 || length <= 0) return;
  std::string_view bytes(characters, static_cast<size_t>(length));
  if (std::exchange(preStart, false) && bytes.front() == '\n') bytes.remove_prefix(1);
  lines.append(bytes, preformatted > 0);
}

// Nested too deep: the parser stops at the start tag of name, and the next part starts after it,
// or at the end tag of the outermost element open whose text is left out, so that it stays out.
void THandler::cut(const char* name) {
  const long consumed = xmlByteConsumed(parser);  // the tag's ">" or "/>"
  size_t at = consumed < 0 ? source.size() : std::min(partStart + static_cast<size_t>(consumed), source.size());
  if (source.substr(at).starts_with("/>")) {
    at += 2;
  } else if (source.substr(at).starts_with(">")) {
    at += 1;
  }
  const auto outermostHidden =
      std::find_if(open.begin(), open.end(), [](const TOpen& element) { return element.kind == TElement::hidden; });
  const char* hiddenName = outermostHidden != open.end() ? outermostHidden->name
                           : elementKind(name) == TElement::hidden ? name
                                                                   : nullptr;
  if (hiddenName != nullptr) at = std::min(findNoCase(source, "</" + std::string(hiddenName), at), source.size());
  resumeAt = at > partStart ? at : source.size();  // a part always moves on
  stopped = true;
  xmlStopParser(parser);
}

void ignoreMessage(void*, const char*, ...) {}

// Once for the process: the parser's globals, and no message of libxml2's on stderr from any
// thread (a thread takes the defaults when it first uses libxml2).
void initParser() {
  static const bool initialised = [] {
    xmlInitParser();
    xmlThrDefSetGenericErrorFunc(nullptr, ignoreMessage);
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    return true;
  }();
  (void)initialised;
}

}  // namespace

bool htmlText(std::string_view html, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  if (html.size() >= static_cast<size_t>(INT_MAX)) {
    error = "too large to read as HTML: 2 GB or more";
    return false;
  }
  initParser();
  const std::string source = parserSource(html);
  const std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> parser(htmlNewParserCtxt(),
                                                                             htmlFreeParserCtxt);
  if (parser == nullptr) {
    error = "out of memory for the HTML parser";
    return false;
  }
  static const xmlSAXHandler callbacks = THandler::callbacks();
  *parser->sax = callbacks;
  THandler handler(source, text);
  parser->userData = &handler;
  for (size_t at = 0; at != std::string_view::npos; at = handler.next()) {
    if (!handler.readPart(parser.get(), at)) {
      text.clear();
      error = "not an HTML document: the HTML parser gave none";
      return false;
    }
  }
  return true;
}
