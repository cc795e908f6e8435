// Reading RTF: groups on an explicit stack, control words from one sorted table, bytes by code page.
#include "rtf/rtf.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"

namespace {

// What a control word does here; a word not in the table does nothing.
enum class TWord : uint8_t {
  skip,              // a destination whose text no reader sees
  fontTable,         // read for the fonts' code pages, never shown
  footnote,          // shown on a line of its own
  paragraph,         // always ends a line
  softBreak,         // ends a line that holds text
  blank,             // shown as one blank
  rowEnd,            // a table row: ends a line
  character,         // one Unicode character
  unicode,           // \uN
  fallbackCount,     // \ucN
  binary,            // \binN: N raw bytes follow
  documentCodePage,  // \ansicpgN
  font,              // \fN: selects a font, or names the font-table entry being read
  defaultFont,       // \deffN
  fontCharset,       // \fcharsetN in the font table
  fontCodePage,      // \cpgN in the font table
  plain,             // character formatting back to the defaults
  hidden,            // \v, \v0
};

struct TControlWord {
  std::string_view name;
  TWord kind;
  char32_t character = 0;
};

// In byte order of the names, for a binary search.
constexpr TControlWord kControlWords[] = {
    {"ansicpg", TWord::documentCodePage},
    {"bin", TWord::binary},
    {"bullet", TWord::character, 0x2022},
    {"cell", TWord::blank},
    {"colorschememapping", TWord::skip},
    {"colortbl", TWord::skip},
    {"column", TWord::blank},
    {"cpg", TWord::fontCodePage},
    {"datastore", TWord::skip},
    {"deff", TWord::defaultFont},
    {"emdash", TWord::character, 0x2014},
    {"emspace", TWord::blank},
    {"endash", TWord::character, 0x2013},
    {"enspace", TWord::blank},
    {"f", TWord::font},
    {"fcharset", TWord::fontCharset},
    {"filetbl", TWord::skip},
    {"fldinst", TWord::skip},
    {"fonttbl", TWord::fontTable},
    {"footer", TWord::skip},
    {"footerf", TWord::skip},
    {"footerl", TWord::skip},
    {"footerr", TWord::skip},
    {"footnote", TWord::footnote},
    {"generator", TWord::skip},
    {"header", TWord::skip},
    {"headerf", TWord::skip},
    {"headerl", TWord::skip},
    {"headerr", TWord::skip},
    {"info", TWord::skip},
    {"latentstyles", TWord::skip},
    {"ldblquote", TWord::character, 0x201C},
    {"line", TWord::blank},
    {"listoverridetable", TWord::skip},
    {"listtable", TWord::skip},
    {"lquote", TWord::character, 0x2018},
    {"nestcell", TWord::blank},
    {"nestrow", TWord::rowEnd},
    {"nonesttables", TWord::skip},  // a flat copy of nested tables for older readers
    {"object", TWord::skip},
    {"page", TWord::softBreak},
    {"par", TWord::paragraph},
    {"pgdsctbl", TWord::skip},
    {"pict", TWord::skip},
    {"plain", TWord::plain},
    {"pn", TWord::skip},  // numbering definitions; the number shown is in \pntext
    {"qmspace", TWord::blank},
    {"rdblquote", TWord::character, 0x201D},
    {"revtbl", TWord::skip},
    {"row", TWord::rowEnd},
    {"rquote", TWord::character, 0x2019},
    {"rsidtbl", TWord::skip},
    {"sect", TWord::softBreak},
    {"sp", TWord::skip},  // a shape property's name and value
    {"stylesheet", TWord::skip},
    {"tab", TWord::blank},
    {"tc", TWord::skip},  // table of contents entry
    {"themedata", TWord::skip},
    {"u", TWord::unicode},
    {"uc", TWord::fallbackCount},
    {"v", TWord::hidden},
    {"xe", TWord::skip},  // index entry
    {"xmlnstbl", TWord::skip},
};
static_assert(std::is_sorted(std::begin(kControlWords), std::end(kControlWords),
                             [](const TControlWord& a, const TControlWord& b) { return a.name < b.name; }));

const TControlWord* findWord(std::string_view name) {
  const auto at = std::lower_bound(std::begin(kControlWords), std::end(kControlWords), name,
                                   [](const TControlWord& word, std::string_view key) { return word.name < key; });
  return at != std::end(kControlWords) && at->name == name ? at : nullptr;
}

// Bytes 0x80 to 0xFF; 0 where the code page defines no character.
constexpr char16_t kCodePage1250[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
constexpr char16_t kCodePage1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// Bytes 0x80 to 0x9F; from 0xA0 on, 1252 is Latin-1.
constexpr char16_t kCodePage1252[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

// The character of a byte in a code page; 0 for none.
char32_t decodeByte(unsigned char byte, int32_t codePage) {
  if (byte < 0x80) return byte;
  if (codePage == 1250) return kCodePage1250[byte - 0x80];
  if (codePage == 1251) return kCodePage1251[byte - 0x80];
  return byte < 0xA0 ? kCodePage1252[byte - 0x80] : byte;
}

// The code page of a font's \fcharset; 0 for the document's (ANSI and default).
int32_t codePageOfCharset(int32_t charset) {
  switch (charset) {
    case 0:
    case 1:
      return 0;
    case 238:
      return 1250;
    case 204:
      return 1251;
    default:
      return 1252;  // the code pages read as 1252 anyway
  }
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Where the document's "{" stands, past a byte-order mark and blanks; npos when it is not RTF.
size_t documentStart(std::string_view rtf) {
  size_t at = rtf.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < rtf.size() && (rtf[at] == ' ' || rtf[at] == '\t' || rtf[at] == '\r' || rtf[at] == '\n')) ++at;
  return rtf.substr(at).starts_with("{\\rtf") ? at : std::string_view::npos;
}

enum class TDestination : uint8_t { text, skipped, fontTable };

// What a group sets and its inner groups inherit; "}" brings back the outer group's.
struct TGroup {
  int32_t fallback = 1;  // characters after a \uN that stand in for it (\ucN)
  int32_t codePage = 0;  // of the current font; 0 for the document's
  TDestination destination = TDestination::text;
  bool hidden = false;
  bool footnote = false;  // opened a footnote, whose end ends its line; never inherited
};

class TReader {
 public:
  TReader(std::string_view rtf, std::string& text) : rtf(rtf), text(text) {}

  // Reads the document from its "{" on.
  bool read(std::string& error);

 private:
  bool openGroup();
  void closeGroup();
  void readControl();
  void readWord();
  bool readParameter(int32_t& parameter);
  void readHexByte();
  void onSymbol(char c);
  void onByte(char c);
  void onWord(const TControlWord& word, bool hasParameter, int32_t parameter);
  void onFontTableWord(const TControlWord& word, int32_t parameter);
  void onUnicode(int32_t parameter);

  // Starts a token: a group opened by "{\*" is left out unless keep says the token is a footnote.
  void startToken(bool keep = false) {
    groupStart = false;
    if (std::exchange(starred, false) && !keep) groups.back().destination = TDestination::skipped;
  }
  // True when the token is one of the characters that stand in for the last \uN.
  bool takeFallback() {
    if (fallbackLeft == 0) return false;
    --fallbackLeft;
    return true;
  }
  bool shown() const { return groups.back().destination == TDestination::text && !groups.back().hidden; }
  int32_t fontCodePage(int32_t font) const {
    const auto found = fontCodePages.find(font);
    return found == fontCodePages.end() ? 0 : found->second;
  }

  void emit(char32_t c);
  void flushSurrogate();
  void newLine();
  void endOpenLine();

  std::string_view rtf;
  size_t at = 0;
  std::string& text;
  std::vector<TGroup> groups;
  std::unordered_map<int32_t, int32_t> fontCodePages;  // 0 for the document's
  int32_t documentCodePage = 1252;
  int32_t defaultFont = 0;
  int32_t tableFont = 0;       // the font-table entry being read
  int32_t fallbackLeft = 0;    // fallback characters still to skip
  char32_t highSurrogate = 0;  // the first half of a pair, waiting for the second
  bool groupStart = false;     // no token read yet in the innermost group
  bool starred = false;        // the innermost group opened with "{\*"
  bool afterFootnote = false;  // a footnote ended the line and nothing was shown since
};

bool TReader::read(std::string& error) {
  while (at < rtf.size()) {
    const char c = rtf[at++];
    if (c == '{') {
      if (!openGroup()) {
        error = "nested too deeply: more than " + std::to_string(kRtfDeepestGroup) + " groups";
        return false;
      }
    } else if (c == '}') {
      closeGroup();
      if (groups.empty()) break;
    } else if (c == '\\') {
      readControl();
    } else if (c != '\r' && c != '\n') {  // line ends in RTF are only there to keep lines short
      onByte(c);
    }
  }
  if (!groups.empty()) {
    error = "cut short: " + std::to_string(groups.size()) + (groups.size() == 1 ? " group" : " groups") + " left open";
    return false;
  }
  if (rtf.find('}', at) != std::string_view::npos) {
    error = "unbalanced braces: a } after the document's end";
    return false;
  }
  endOpenLine();
  return true;
}

bool TReader::openGroup() {
  if (!groups.empty()) startToken();
  if (groups.size() >= static_cast<size_t>(kRtfDeepestGroup)) return false;
  fallbackLeft = 0;
  TGroup group = groups.empty() ? TGroup{} : groups.back();
  group.footnote = false;
  groups.push_back(group);
  groupStart = true;
  return true;
}

void TReader::closeGroup() {
  starred = false;
  groupStart = false;
  fallbackLeft = 0;  // a fallback never reaches past its group
  const bool footnote = groups.back().footnote;
  groups.pop_back();
  if (!footnote) return;
  endOpenLine();
  afterFootnote = true;
}

void TReader::readControl() {
  if (at == rtf.size()) return;  // the groups left open say the document is cut
  const char c = rtf[at];
  if (isLetter(c)) {
    readWord();
    return;
  }
  ++at;
  if (c == '\'') {
    readHexByte();
  } else if (c == '*' && groupStart) {
    starred = true;
    groupStart = false;
  } else {
    onSymbol(c);
  }
}

// A control word's optional signed parameter, held within 32 bits however many digits it has.
bool TReader::readParameter(int32_t& parameter) {
  size_t digits = at < rtf.size() && rtf[at] == '-' ? at + 1 : at;
  if (digits == rtf.size() || !isDigit(rtf[digits])) return false;
  const int64_t largest = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; digits < rtf.size() && isDigit(rtf[digits]); ++digits) {
    value = std::min(value * 10 + (rtf[digits] - '0'), largest);
  }
  if (rtf[at] == '-') value = -value;
  parameter = static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), largest - 1));
  at = digits;
  return true;
}

void TReader::readWord() {
  const size_t start = at;
  while (at < rtf.size() && isLetter(rtf[at])) ++at;
  const std::string_view name = rtf.substr(start, at - start);
  int32_t parameter = 0;
  const bool hasParameter = readParameter(parameter);
  if (at < rtf.size() && rtf[at] == ' ') ++at;  // the delimiter belongs to the word

  const TControlWord* word = findWord(name);
  if (word != nullptr && word->kind == TWord::binary && parameter > 0) {
    // Raw bytes, possibly braces, in whatever destination: never read as RTF.
    at += std::min(static_cast<size_t>(parameter), rtf.size() - at);
  }
  startToken(word != nullptr && word->kind == TWord::footnote);
  if (takeFallback() || word == nullptr) return;
  if (groups.back().destination == TDestination::fontTable) {
    onFontTableWord(*word, parameter);
  } else if (groups.back().destination == TDestination::text) {
    onWord(*word, hasParameter, parameter);
  }
}

void TReader::readHexByte() {
  startToken();
  int value = -1;
  if (rtf.size() - at >= 2 && hexValue(rtf[at]) >= 0 && hexValue(rtf[at + 1]) >= 0) {
    value = hexValue(rtf[at]) * 16 + hexValue(rtf[at + 1]);
    at += 2;
  }
  if (takeFallback() || value < 0 || !shown()) return;
  const int32_t codePage = groups.back().codePage;
  emit(decodeByte(static_cast<unsigned char>(value), codePage != 0 ? codePage : documentCodePage));
}

void TReader::onSymbol(char c) {
  startToken();
  if (takeFallback() || groups.back().destination != TDestination::text) return;
  if (c == '\r' || c == '\n') {
    newLine();  // a backslash ending a line is a \par
    return;
  }
  if (groups.back().hidden) return;
  switch (c) {
    case '\t':
    case '~':
      emit(' ');
      break;
    case '_':
      emit('-');
      break;
    case '{':
    case '}':
    case '\\':
      emit(static_cast<unsigned char>(c));
      break;
    default:
      break;  // \- (a hyphen only where a line breaks), \| and \: show nothing
  }
}

void TReader::onByte(char c) {
  startToken();
  if (takeFallback() || !shown()) return;
  const int32_t codePage = groups.back().codePage;
  emit(decodeByte(static_cast<unsigned char>(c), codePage != 0 ? codePage : documentCodePage));
}

void TReader::onWord(const TControlWord& word, bool hasParameter, int32_t parameter) {
  TGroup& group = groups.back();
  // The document's own group is never left out, whatever word stands in it.
  const bool inner = groups.size() > 1;
  switch (word.kind) {
    case TWord::skip:
      if (inner) group.destination = TDestination::skipped;
      break;
    case TWord::fontTable:
      if (inner) group.destination = TDestination::fontTable;
      break;
    case TWord::footnote:
      if (!inner) break;
      endOpenLine();
      group.footnote = true;
      break;
    case TWord::paragraph:
    case TWord::rowEnd:
      newLine();
      break;
    case TWord::softBreak:
      endOpenLine();
      break;
    case TWord::blank:
      if (!group.hidden) emit(' ');
      break;
    case TWord::character:
      if (!group.hidden) emit(word.character);
      break;
    case TWord::unicode:
      onUnicode(parameter);
      break;
    case TWord::fallbackCount:
      group.fallback = std::max(parameter, 0);
      break;
    case TWord::documentCodePage:
      documentCodePage = parameter;
      break;
    case TWord::font:
      group.codePage = fontCodePage(parameter);
      break;
    case TWord::defaultFont:
      defaultFont = parameter;
      break;
    case TWord::plain:
      group.codePage = fontCodePage(defaultFont);
      group.hidden = false;
      break;
    case TWord::hidden:
      group.hidden = !hasParameter || parameter != 0;
      break;
    case TWord::binary:
    case TWord::fontCharset:
    case TWord::fontCodePage:
      break;
  }
}

void TReader::onFontTableWord(const TControlWord& word, int32_t parameter) {
  switch (word.kind) {
    case TWord::font:
      tableFont = parameter;
      break;
    case TWord::fontCharset:
      fontCodePages[tableFont] = codePageOfCharset(parameter);
      break;
    case TWord::fontCodePage:
      fontCodePages[tableFont] = parameter;
      break;
    case TWord::skip:
      groups.back().destination = TDestination::skipped;
      break;
    default:
      break;
  }
}

void TReader::onUnicode(int32_t parameter) {
  fallbackLeft = groups.back().fallback;
  if (groups.back().hidden) return;
  // A signed 16-bit number: -1 is U+FFFF.
  if (parameter < -32768 || parameter > 0xFFFF) {
    emit(0xFFFD);
    return;
  }
  const char32_t unit = static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter);
  if (unit >= 0xD800 && unit < 0xDC00) {
    flushSurrogate();
    highSurrogate = unit;
  } else if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate != 0) {
    const char32_t c = 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    highSurrogate = 0;
    emit(c);
  } else {
    emit(unit);  // a lone second half becomes U+FFFD there
  }
}

// Appends a character; control characters but the blanks ones are dropped, a surrogate or a
// number past Unicode becomes U+FFFD, so that the text is always valid UTF-8.
void TReader::emit(char32_t c) {
  flushSurrogate();
  afterFootnote = false;
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') c = ' ';
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return;
  if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = 0xFFFD;
  appendUtf8(text, c);
}

// A first half of a pair that no second half followed.
void TReader::flushSurrogate() {
  if (highSurrogate == 0) return;
  highSurrogate = 0;
  appendUtf8(text, 0xFFFD);
}

// A paragraph's end; one that only follows a footnote at its end adds no empty line.
void TReader::newLine() {
  flushSurrogate();
  if (!std::exchange(afterFootnote, false)) text.push_back('\n');
}

void TReader::endOpenLine() {
  flushSurrogate();
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
}

}  // namespace

bool rtfText(std::string_view rtf, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  const size_t start = documentStart(rtf);
  if (start == std::string_view::npos) {
    error = "not RTF: it does not start with {\\rtf";
    return false;
  }
  TReader reader(rtf.substr(start), text);
  if (reader.read(error)) return true;
  text.clear();
  return false;
}
