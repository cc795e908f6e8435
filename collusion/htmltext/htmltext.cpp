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

namespace {

// --- Decoding ---------------------------------------------------------------------------------------

enum class TEncoding : uint8_t { utf8, utf16le, utf16be, windows1252 };

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where needle (lower case) stands in text from from on, whatever the case of text; npos if not.
size_t findNoCase(std::string_view text, std::string_view needle, size_t from) {
  for (size_t at = from; at + needle.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < needle.size() && lowered(text[at + k]) == needle[k]) ++k;
    if (k == needle.size()) return at;
  }
  return std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The charset a <meta charset=...> or <meta http-equiv content="...; charset=..."> in head names,
// lower case; empty when none does.
std::string metaCharset(std::string_view head) {
  for (size_t at = findNoCase(head, "<meta", 0); at != std::string_view::npos; at = findNoCase(head, "<meta", at + 5)) {
    if (at + 5 < head.size() && !isBlank(head[at + 5]) && head[at + 5] != '/') continue;
    const std::string_view tag = head.substr(at, head.find('>', at) - at);  // cut at the end of head
    for (size_t name = findNoCase(tag, "charset", 0); name != std::string_view::npos;
         name = findNoCase(tag, "charset", name + 7)) {
      size_t value = name + 7;
      while (value < tag.size() && isBlank(tag[value])) ++value;
      if (value == tag.size() || tag[value] != '=') continue;
      ++value;
      while (value < tag.size() && (isBlank(tag[value]) || tag[value] == '"' || tag[value] == '\'')) ++value;
      std::string label;
      while (value < tag.size() && !isBlank(tag[value]) && std::string_view("\"';/>").find(tag[value]) ==
                                                                std::string_view::npos) {
        label.push_back(lowered(tag[value++]));
      }
      if (!label.empty()) return label;
    }
  }
  return std::string();
}

// Labels browsers read as UTF-8 and as Windows-1252 (ASCII and Latin-1 among them), sorted.
constexpr std::string_view kUtf8Labels[] = {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8",
                                            "utf-8", "utf8", "x-unicode20utf8"};
constexpr std::string_view kWindows1252Labels[] = {
    "ansi_x3.4-1968", "ascii",      "cp1252",     "cp819",      "csisolatin1",     "ibm819",
    "iso-8859-1",     "iso-ir-100", "iso8859-1",  "iso88591",   "iso_8859-1",      "iso_8859-1:1987",
    "l1",             "latin1",     "us-ascii",   "windows-1252", "x-cp1252"};
static_assert(std::is_sorted(std::begin(kUtf8Labels), std::end(kUtf8Labels)));
static_assert(std::is_sorted(std::begin(kWindows1252Labels), std::end(kWindows1252Labels)));

// The document's encoding, and the bytes its byte-order mark takes.
TEncoding documentEncoding(std::string_view html, size_t& markSize) {
  markSize = 0;
  if (html.starts_with("\xEF\xBB\xBF")) {
    markSize = 3;
    return TEncoding::utf8;
  }
  if (html.starts_with("\xFF\xFE") || html.starts_with("\xFE\xFF")) {
    markSize = 2;
    return html[0] == '\xFF' ? TEncoding::utf16le : TEncoding::utf16be;
  }
  const std::string label = metaCharset(html.substr(0, 1024));
  if (std::binary_search(std::begin(kUtf8Labels), std::end(kUtf8Labels), label)) return TEncoding::utf8;
  if (std::binary_search(std::begin(kWindows1252Labels), std::end(kWindows1252Labels), label)) {
    return TEncoding::windows1252;
  }
  return isValidUtf8(html) ? TEncoding::utf8 : TEncoding::windows1252;
}

// The document as the parser is given it: UTF-8 without NUL and control characters, its line ends
// "\n" and form feeds blanks, as browsers take them before parsing.
class TSource {
 public:
  explicit TSource(std::string& bytes) : bytes(bytes) {}

  void add(char32_t c) {
    if (std::exchange(afterCr, false) && c == '\n') return;
    if (c == '\r') {
      afterCr = true;
      c = '\n';
    } else if (c == '\f') {
      c = ' ';
    }
    if (c < 0x20 && c != '\t' && c != '\n') return;
    appendUtf8(bytes, c);
  }

 private:
  std::string& bytes;
  bool afterCr = false;
};

void decodeUtf16(std::string_view bytes, bool littleEndian, TSource& source) {
  char32_t high = 0;  // the first half of a pair, waiting for the second
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const unsigned char first = static_cast<unsigned char>(bytes[at]);
    const unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
    const char32_t unit = littleEndian ? first | (second << 8) : (first << 8) | second;
    if (high != 0 && unit >= 0xDC00 && unit < 0xE000) {
      source.add(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      high = 0;
      continue;
    }
    if (high != 0) source.add(0xFFFD);
    high = unit >= 0xD800 && unit < 0xDC00 ? unit : 0;
    if (high == 0) source.add(unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
  }
  if (high != 0 || bytes.size() % 2 != 0) source.add(0xFFFD);
}

// --- Markup ---------------------------------------------------------------------------------------

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameStart(char c) { return isLetter(c) || c == '_' || c == ':' || c == '.'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-'; }

// The parser's own limit on a name: longer names go on as a name of their own.
constexpr size_t kParserNameLength = 100;

// Finds the markup where the parser will find it (tags, attribute values, comments and the raw text
// of script and style) and drops two things from it: each start tag's attributes past
// kHtmlMostAttributes, and what browsers take for a bogus comment and the parser for text: "<!" not
// starting a comment or a doctype (Word's <![if !supportLists]> and <![endif]> among them) and "</"
// not starting an end tag, each up to the next ">".
class TMarkupFilter {
 public:
  explicit TMarkupFilter(std::string& source) : source(source) {}

  void apply() {
    while (at < source.size()) {
      at = source.find('<', at);
      if (at == std::string::npos) break;
      const std::string_view rest = std::string_view(source).substr(at);
      if (rest.starts_with("<!--")) {
        skipComment();
      } else if (rest.starts_with("<?") || findNoCase(rest.substr(0, 9), "<!doctype", 0) == 0 ||
                 (rest.starts_with("</") && rest.size() > 2 && isNameStart(rest[2]))) {
        skipPast('>');
      } else if (rest.starts_with("<!") || (rest.starts_with("</") && rest.size() > 2)) {
        const size_t start = at;
        skipPast('>');
        dropped.emplace_back(start, at);
      } else if (rest.size() > 1 && isLetter(rest[1])) {
        ++at;
        readStartTag();
      } else {
        ++at;
      }
    }
    compact();
  }

 private:
  char current() const { return at < source.size() ? source[at] : '\0'; }
  bool atTagEnd() const {
    return current() == '>' || (current() == '/' && at + 1 < source.size() && source[at + 1] == '>');
  }
  void skipBlanks() {
    while (isBlank(current())) ++at;
  }
  std::string_view readName() {
    const size_t start = at;
    while (at - start < kParserNameLength && isNameChar(current())) ++at;
    return std::string_view(source).substr(start, at - start);
  }
  void skipPast(char c) {
    at = source.find(c, at);
    at = at == std::string::npos ? source.size() : at + 1;
  }
  // A comment ends at the first "-->" or "--!>" whose dashes follow its "<!--".
  void skipComment() {
    for (size_t dashes = source.find("--", at + 4); dashes != std::string::npos;
         dashes = source.find("--", dashes + 1)) {
      if (source.compare(dashes + 2, 1, ">") == 0 || source.compare(dashes + 2, 2, "!>") == 0) {
        at = source.find('>', dashes) + 1;
        return;
      }
    }
    at = source.size();
  }

  void readStartTag() {
    std::string name(readName());
    std::transform(name.begin(), name.end(), name.begin(), lowered);
    size_t attributes = 0;
    skipBlanks();
    while (at < source.size() && !atTagEnd()) {
      if (!isNameStart(current())) {
        // A stray character: the parser skips to a blank or the tag's end.
        while (at < source.size() && !isBlank(current()) && !atTagEnd()) ++at;
        skipBlanks();
        continue;
      }
      const size_t start = at;
      readName();
      skipBlanks();
      if (current() == '=') {
        ++at;
        skipBlanks();
        if (current() == '"' || current() == '\'') {
          const char quote = current();
          ++at;
          skipPast(quote);
        } else {
          while (at < source.size() && !isBlank(current()) && current() != '>') ++at;
        }
      }
      if (++attributes > kHtmlMostAttributes) dropped.emplace_back(start, at);
      skipBlanks();
    }
    if (current() != '>') {
      at = std::min(at + 2, source.size());  // "/>", or the end
      return;
    }
    ++at;
    if (name == "script" || name == "style") {
      // Raw text up to the end tag that names the element.
      at = std::min(findNoCase(source, "</" + name, at), source.size());
    }
  }

  void compact() {
    if (dropped.empty()) return;
    size_t out = dropped.front().first;
    for (size_t k = 0; k < dropped.size(); ++k) {
      const size_t keptEnd = k + 1 < dropped.size() ? dropped[k + 1].first : source.size();
      const size_t keptStart = dropped[k].second;
      std::memmove(source.data() + out, source.data() + keptStart, keptEnd - keptStart);
      out += keptEnd - keptStart;
    }
    source.resize(out);
  }

  std::string& source;
  size_t at = 0;
  std::vector<std::pair<size_t, size_t>> dropped;  // [first, last) of each piece left out, in order
};

// The document as UTF-8 for the parser.
std::string parserSource(std::string_view html) {
  size_t markSize = 0;
  const TEncoding encoding = documentEncoding(html, markSize);
  html.remove_prefix(markSize);
  std::string bytes;
  bytes.reserve(html.size());
  TSource source(bytes);
  switch (encoding) {
    case TEncoding::utf8:
      for (size_t at = 0; at < html.size();) {
        char32_t c = 0;
        at += utf8CharAt(html, at, c);
        source.add(c);
      }
      break;
    case TEncoding::utf16le:
    case TEncoding::utf16be:
      decodeUtf16(html, encoding == TEncoding::utf16le, source);
      break;
    case TEncoding::windows1252:
      for (const char byte : html) {
        const unsigned char b = static_cast<unsigned char>(byte);
        // Undefined bytes become the C1 characters of their number, dropped from the text.
        source.add(windows1252Char(b) != 0 ? windows1252Char(b) : b);
      }
      break;
  }
  TMarkupFilter(bytes).apply();
  return bytes;
}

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
