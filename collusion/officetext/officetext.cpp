// Reading DOCX and ODT: each XML member parsed whole by pugixml, then walked on an explicit stack by
// a visitor that knows the format's few elements that hold or hide text.
#include "officetext/officetext.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "base/text.h"
#include "zip/zip.h"

namespace {

// Text as it stands: white space only between elements is kept, since a run of one blank is text;
// line ends need no folding, they become blanks anyway.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata;
constexpr size_t kMostSpaces = 100;  // text:s asks for any number of blanks

constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kStrictWordNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr std::string_view kCompatibilityNamespace = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kOdtMimeType = "application/vnd.oasis.opendocument.text";

// --- Lines of text --------------------------------------------------------------------------------

// The text being written, a line per paragraph; paragraphs may hold paragraphs (text boxes).
class TLines {
 public:
  explicit TLines(std::string& text) : text(text) {}

  void openParagraph() {
    if (!paragraphs.empty()) {
      paragraphs.back() = true;
      endLine();
    }
    paragraphs.push_back(false);
    ignoreSpace = true;
  }
  // An outer paragraph whose text all stood before its inner ones adds no empty line.
  void closeParagraph() {
    if (paragraphs.empty()) return;
    const bool heldParagraphs = paragraphs.back();
    paragraphs.pop_back();
    if (!heldParagraphs || lineHasText()) text.push_back('\n');
    ignoreSpace = true;
  }
  bool inParagraph() const { return !paragraphs.empty(); }
  void endLine() {
    if (lineHasText()) text.push_back('\n');
  }

  // Text from the XML as UTF-8: tabs and line ends are blanks, other control characters dropped.
  // collapse folds each run of blanks into one and drops one at a paragraph's start (ODF's rule).
  void append(std::string_view bytes, bool collapse) {
    for (size_t at = 0; at < bytes.size();) {
      char32_t c = 0;
      at += utf8CharAt(bytes, at, c);
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (collapse && ignoreSpace) continue;
        text.push_back(' ');
        ignoreSpace = collapse;
        continue;
      }
      if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
      appendUtf8(text, c);
      ignoreSpace = false;
    }
  }
  void blanks(size_t count) {
    text.append(count, ' ');
    ignoreSpace = false;
  }

 private:
  bool lineHasText() const { return !text.empty() && text.back() != '\n'; }

  std::string& text;
  std::vector<bool> paragraphs;  // per open paragraph: whether it held a paragraph
  bool ignoreSpace = true;
};

// --- XML ------------------------------------------------------------------------------------------

// Whether an element lies more than limit levels deep; walks up and down the tree's links, with no
// stack at all.
bool nestedDeeper(const pugi::xml_document& document, size_t limit) {
  pugi::xml_node node = document.first_child();
  size_t depth = 1;
  while (node) {
    if (depth > limit && node.type() == pugi::node_element) return true;
    if (const pugi::xml_node child = node.first_child()) {
      node = child;
      ++depth;
      continue;
    }
    while (!node.next_sibling()) {
      node = node.parent();
      if (--depth == 0) return false;
    }
    node = node.next_sibling();
  }
  return false;
}

// Parses a member of the archive into document, which refers to buffer's bytes from then on.
bool readXml(std::string_view archive, const std::string& name, std::string& buffer, pugi::xml_document& document,
             std::string& error) {
  if (!zipMember(archive, name, kOfficeMemberLimit, buffer, error)) return false;
  size_t markup = 0;
  for (const char c : buffer) markup += c == '<' || c == '=';
  if (markup > kOfficeMostMarkup) {
    error = name + ": too much markup: more than " + std::to_string(kOfficeMostMarkup) + " tags and attributes";
    return false;
  }
  const pugi::xml_parse_result parsed =
      document.load_buffer_inplace(buffer.data(), buffer.size(), kParseOptions, pugi::encoding_auto);
  if (!parsed) {
    error = name + ": XML that does not parse: " + parsed.description();
    return false;
  }
  if (nestedDeeper(document, kOfficeDeepestNesting)) {
    error = name + ": XML nested more than " + std::to_string(kOfficeDeepestNesting) + " deep";
    return false;
  }
  return true;
}

// The prefix the root element binds to one of the namespaces ("" for the default namespace), or
// usual when it binds none of them.
std::string prefixOf(pugi::xml_node root, std::initializer_list<std::string_view> namespaces, const char* usual) {
  for (const pugi::xml_attribute attribute : root.attributes()) {
    const std::string_view name = attribute.name();
    if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
    if (std::find(namespaces.begin(), namespaces.end(), std::string_view(attribute.value())) == namespaces.end()) {
      continue;
    }
    return std::string(name.size() > 5 ? name.substr(6) : std::string_view());
  }
  return usual;
}

// The local part of an element's name, when the name has prefix ("" for none).
bool localName(const char* qualified, const std::string& prefix, std::string_view& local) {
  std::string_view name = qualified;
  if (prefix.empty()) {
    local = name;
    return name.find(':') == std::string_view::npos;
  }
  if (name.size() <= prefix.size() || name[prefix.size()] != ':' || !name.starts_with(prefix)) return false;
  local = name.substr(prefix.size() + 1);
  return true;
}

std::string qualified(const std::string& prefix, const char* local) {
  return prefix.empty() ? std::string(local) : prefix + ":" + local;
}

// Visits the tree under root in document order on an explicit stack, so that deep XML never
// deepens the call stack. visitor.open(node, next) says whether to enter node's children; when it
// does not, the nodes it put in next are visited in its place. visitor.close(node, next) follows an
// entered node's children, and the nodes it puts in next are visited right after.
template <class TVisitor>
void walk(pugi::xml_node root, TVisitor& visitor) {
  struct TFrame {
    pugi::xml_node node;
    pugi::xml_node child;  // the next child to visit
    bool opened = false;
  };
  std::vector<TFrame> stack{{root, {}, false}};
  std::vector<pugi::xml_node> next;
  const auto pushNext = [&] {
    for (size_t i = next.size(); i-- > 0;) stack.push_back({next[i], {}, false});
    next.clear();
  };
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (!top.opened) {
      top.opened = true;
      if (visitor.open(top.node, next)) {
        top.child = top.node.first_child();
      } else {
        stack.pop_back();
        pushNext();
      }
      continue;
    }
    if (top.child) {
      const pugi::xml_node child = top.child;
      top.child = child.next_sibling();
      stack.push_back({child, {}, false});
      continue;
    }
    const pugi::xml_node node = top.node;
    stack.pop_back();
    visitor.close(node, next);
    pushNext();
  }
}

// A table of local names, in byte order for a binary search.
template <class TKind>
struct TNamed {
  std::string_view name;
  TKind kind;
};

template <class TKind, size_t N>
const TKind* findNamed(const TNamed<TKind> (&table)[N], std::string_view name) {
  const auto at = std::lower_bound(std::begin(table), std::end(table), name,
                                   [](const TNamed<TKind>& entry, std::string_view key) { return entry.name < key; });
  return at != std::end(table) && at->name == name ? &at->kind : nullptr;
}

template <class TKind, size_t N>
constexpr bool sortedByName(const TNamed<TKind> (&table)[N]) {
  return std::is_sorted(std::begin(table), std::end(table),
                        [](const TNamed<TKind>& a, const TNamed<TKind>& b) { return a.name < b.name; });
}

// --- DOCX -----------------------------------------------------------------------------------------

enum class TWordElement : uint8_t {
  paragraph,
  text,       // w:t
  skip,       // holds nothing a reader sees
  blank,      // a tab or a line break
  hyphen,     // a hyphen that does not break
  fieldChar,  // begin, separate or end of a complex field
  run,        // hidden by its own w:vanish
  note,       // a footnote or endnote, unless a separator
};

constexpr TNamed<TWordElement> kWordElements[] = {
    {"br", TWordElement::blank},
    {"cr", TWordElement::blank},
    {"del", TWordElement::skip},
    {"delInstrText", TWordElement::skip},
    {"delText", TWordElement::skip},
    {"endnote", TWordElement::note},
    {"fldChar", TWordElement::fieldChar},
    {"footnote", TWordElement::note},
    {"instrText", TWordElement::skip},
    {"moveFrom", TWordElement::skip},  // the old place of moved text; its new place is kept
    {"noBreakHyphen", TWordElement::hyphen},
    {"p", TWordElement::paragraph},
    {"pPr", TWordElement::skip},  // its w:tabs hold w:tab stops, not tabs
    {"ptab", TWordElement::blank},
    {"r", TWordElement::run},
    {"rPr", TWordElement::skip},
    {"rt", TWordElement::skip},  // ruby guide text above the base text
    {"sdtEndPr", TWordElement::skip},
    {"sdtPr", TWordElement::skip},
    {"sectPr", TWordElement::skip},
    {"softHyphen", TWordElement::skip},
    {"sym", TWordElement::skip},
    {"t", TWordElement::text},
    {"tab", TWordElement::blank},
};
static_assert(sortedByName(kWordElements));

// The qualified names a WordprocessingML part is read by.
struct TWordNames {
  explicit TWordNames(pugi::xml_node root)
      : word(prefixOf(root, {kWordNamespace, kStrictWordNamespace}, "w")),
        compatibility(prefixOf(root, {kCompatibilityNamespace}, "mc")),
        choice(qualified(compatibility, "Choice")),
        fallback(qualified(compatibility, "Fallback")),
        runProperties(qualified(word, "rPr")),
        vanish(qualified(word, "vanish")),
        value(qualified(word, "val")),
        type(qualified(word, "type")),
        fieldCharType(qualified(word, "fldCharType")) {}

  std::string word;
  std::string compatibility;
  std::string choice;
  std::string fallback;
  std::string runProperties;
  std::string vanish;
  std::string value;
  std::string type;
  std::string fieldCharType;
};

class TWordVisitor {
 public:
  TWordVisitor(pugi::xml_node root, TLines& lines) : names(root), lines(lines) {}

  bool open(pugi::xml_node node, std::vector<pugi::xml_node>& next) {
    if (node.type() != pugi::node_element) return false;  // text counts only inside w:t
    std::string_view local;
    if (localName(node.name(), names.compatibility, local)) {
      if (local == "AlternateContent") {
        const pugi::xml_node choice = node.child(names.choice.c_str());
        const pugi::xml_node chosen = choice ? choice : node.child(names.fallback.c_str());
        if (chosen) next.push_back(chosen);
        return false;
      }
      return true;
    }
    if (!localName(node.name(), names.word, local)) return true;
    const TWordElement* kind = findNamed(kWordElements, local);
    if (kind == nullptr) return true;
    switch (*kind) {
      case TWordElement::paragraph:
        lines.openParagraph();
        return true;
      case TWordElement::text:
        if (!shown()) return false;
        for (const pugi::xml_node child : node.children()) {
          if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) lines.append(child.value(), false);
        }
        return false;
      case TWordElement::skip:
        return false;
      case TWordElement::blank:
        if (shown()) lines.blanks(1);
        return false;
      case TWordElement::hyphen:
        if (shown()) lines.append("-", false);
        return false;
      case TWordElement::fieldChar:
        onFieldChar(node.attribute(names.fieldCharType.c_str()).value());
        return false;
      case TWordElement::run:
        return !hidden(node);
      case TWordElement::note: {
        const std::string_view type = node.attribute(names.type.c_str()).value();
        return type.empty() || type == "normal";
      }
    }
    return true;
  }

  void close(pugi::xml_node node, std::vector<pugi::xml_node>&) {
    std::string_view local;
    if (localName(node.name(), names.word, local) && local == "p") lines.closeParagraph();
  }

 private:
  // Outside every complex field's instructions.
  bool shown() const { return instructions == 0; }

  // Complex fields nest; each shows its result (after separate), never its instructions.
  void onFieldChar(std::string_view type) {
    if (type == "begin") {
      fields.push_back(false);
      ++instructions;
    } else if (type == "separate" && !fields.empty() && !fields.back()) {
      fields.back() = true;
      --instructions;
    } else if (type == "end" && !fields.empty()) {
      if (!fields.back()) --instructions;
      fields.pop_back();
    }
  }

  bool hidden(pugi::xml_node run) const {
    const pugi::xml_node vanish = run.child(names.runProperties.c_str()).child(names.vanish.c_str());
    if (!vanish) return false;
    const std::string_view value = vanish.attribute(names.value.c_str()).value();
    return value != "0" && value != "false" && value != "off";
  }

  const TWordNames names;
  TLines& lines;
  std::vector<bool> fields;  // per open complex field: whether its result has started
  size_t instructions = 0;   // open fields still in their instructions
};

// Reads one WordprocessingML part into lines; a part that is not there is skipped when optional.
bool readWordPart(std::string_view archive, const std::string& name, bool optional, TLines& lines, std::string& error) {
  if (optional && !zipHas(archive, name)) return true;
  std::string buffer;
  pugi::xml_document document;
  if (!readXml(archive, name, buffer, document, error)) return false;
  TWordVisitor visitor(document.document_element(), lines);
  walk(document.document_element(), visitor);
  lines.endLine();
  return true;
}

// --- ODT ------------------------------------------------------------------------------------------

enum class TOdfElement : uint8_t {
  paragraph,  // text:p, text:h
  skip,
  blank,
  spaces,  // text:s
  note,
};

constexpr TNamed<TOdfElement> kTextElements[] = {
    {"h", TOdfElement::paragraph},
    {"line-break", TOdfElement::blank},
    {"note", TOdfElement::note},
    {"note-citation", TOdfElement::skip},
    {"number", TOdfElement::skip},  // a list's or heading's number, as last laid out
    {"p", TOdfElement::paragraph},
    {"ruby-text", TOdfElement::skip},  // ruby guide text above the base text
    {"s", TOdfElement::spaces},
    {"soft-page-break", TOdfElement::skip},
    {"tab", TOdfElement::blank},
    {"tracked-changes", TOdfElement::skip},  // holds the deleted text
};
static_assert(sortedByName(kTextElements));

// The blanks text:c asks for, 1 when it is absent, at most kMostSpaces.
size_t spaceCount(pugi::xml_attribute count) {
  if (!count) return 1;
  size_t value = 0;
  for (const char* c = count.value(); *c >= '0' && *c <= '9' && value <= kMostSpaces; ++c) {
    value = value * 10 + static_cast<size_t>(*c - '0');
  }
  return std::min(value, kMostSpaces);
}

class TOdfVisitor {
 public:
  TOdfVisitor(pugi::xml_node root, TLines& lines)
      : office(prefixOf(root, {kOfficeNamespace}, "office")),
        text(prefixOf(root, {kTextNamespace}, "text")),
        noteBody(qualified(text, "note-body")),
        spaceCountName(qualified(text, "c")),
        lines(lines) {}

  bool open(pugi::xml_node node, std::vector<pugi::xml_node>& next) {
    std::string_view local;
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      // Text of the text namespace's elements only: a frame's svg:desc is not shown.
      if (lines.inParagraph() && localName(node.parent().name(), text, local)) lines.append(node.value(), true);
      return false;
    }
    if (node.type() != pugi::node_element) return false;
    if (localName(node.name(), office, local)) return local != "annotation" && local != "annotation-end";
    if (!localName(node.name(), text, local)) return true;
    const TOdfElement* kind = findNamed(kTextElements, local);
    if (kind == nullptr) return true;
    switch (*kind) {
      case TOdfElement::paragraph:
        lines.openParagraph();
        return true;
      case TOdfElement::skip:
        return false;
      case TOdfElement::blank:
        lines.blanks(1);
        return false;
      case TOdfElement::spaces:
        lines.blanks(spaceCount(node.attribute(spaceCountName.c_str())));
        return false;
      case TOdfElement::note:
        // Its paragraphs wait for the end of the paragraph that holds it.
        if (const pugi::xml_node body = node.child(noteBody.c_str())) {
          (lines.inParagraph() ? notes : next).push_back(body);
        }
        return false;
    }
    return true;
  }

  void close(pugi::xml_node node, std::vector<pugi::xml_node>& next) {
    std::string_view local;
    if (!localName(node.name(), text, local) || (local != "p" && local != "h")) return;
    lines.closeParagraph();
    if (lines.inParagraph()) return;
    next.insert(next.end(), notes.begin(), notes.end());
    notes.clear();
  }

  // The office:text of an office:document-content root; empty when there is none.
  pugi::xml_node body(pugi::xml_node root) const {
    return root.child(qualified(office, "body").c_str()).child(qualified(office, "text").c_str());
  }

 private:
  const std::string office;
  const std::string text;
  const std::string noteBody;
  const std::string spaceCountName;
  TLines& lines;
  std::vector<pugi::xml_node> notes;  // held by the paragraph being read
};

bool readOdt(std::string_view archive, std::string& text, std::string& error) {
  std::string mimeType;
  if (!zipMember(archive, "mimetype", 1024, mimeType, error)) return false;
  if (mimeType != kOdtMimeType) {
    error = "not an OpenDocument text: its mimetype is not " + std::string(kOdtMimeType);
    return false;
  }
  std::string buffer;
  pugi::xml_document document;
  if (!readXml(archive, "content.xml", buffer, document, error)) return false;
  TLines lines(text);
  TOdfVisitor visitor(document.document_element(), lines);
  const pugi::xml_node body = visitor.body(document.document_element());
  if (!body) {
    error = "not an OpenDocument text: content.xml has no office:body/office:text";
    return false;
  }
  walk(body, visitor);
  lines.endLine();
  return true;
}

}  // namespace

bool docxText(std::string_view archive, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  TLines lines(text);
  if (readWordPart(archive, "word/document.xml", false, lines, error) &&
      readWordPart(archive, "word/footnotes.xml", true, lines, error) &&
      readWordPart(archive, "word/endnotes.xml", true, lines, error)) {
    return true;
  }
  text.clear();
  return false;
}

bool odtText(std::string_view archive, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  if (readOdt(archive, text, error)) return true;
  text.clear();
  return false;
}
