// The bytes of an HTML document as UTF-8 for the parser: the encoding decided by our own rules (a
// byte-order mark, a <meta> charset, else the bytes themselves), what the parser must not see
// filtered out first.
#include "htmltext/source.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/text.h"
#include "htmltext/htmltext.h"

char asciiLowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where needle (lower case) stands in text from from on, whatever the case of text; npos if not.
size_t findNoCase(std::string_view text, std::string_view needle, size_t from) {
  for (size_t at = from; at + needle.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < needle.size() && asciiLowered(text[at + k]) == needle[k]) ++k;
    if (k == needle.size()) return at;
  }
  return std::string_view::npos;
}

namespace {

enum class TEncoding : uint8_t { utf8, utf16le, utf16be, windows1252 };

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
        label.push_back(asciiLowered(tag[value++]));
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
    std::transform(name.begin(), name.end(), name.begin(), asciiLowered);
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

}  // namespace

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
