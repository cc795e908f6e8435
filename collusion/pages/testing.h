// For the pages' tests only: a small preprocessing to find passages with, and what the pages'
// files hold read back as a browser reads them (script string literals, UTF-16 code units, the
// class layout's text and marks files).
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pages/passages.h"

namespace pagestesting {

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text a JavaScript string literal's content stands for, in UTF-8 (the escapes the pages use).
inline std::string unescapeScript(std::string_view literal) {
  std::string out;
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      out += literal[i];
      continue;
    }
    const char c = literal[++i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'u') {
      const unsigned value = static_cast<unsigned>(std::stoul(std::string(literal.substr(i + 1, 4)), nullptr, 16));
      i += 4;
      out += static_cast<char>(0xE0 | (value >> 12));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
      out += c;
    }
  }
  return out;
}

// Well-formed UTF-8 as the UTF-16 code units a browser's string holds, and back.
inline std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (value >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(value);
    }
    i += length;
  }
  return out;
}
inline std::string toUtf8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Lower-cases and turns "," and "." into blanks, keeping origins, as a small preprocessing would.
inline std::string fakeNormalise(std::string_view text, std::vector<uint32_t>* origins) {
  std::string out = " ";
  origins->assign(1, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',' || c == '.') c = ' ';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
    origins->push_back(static_cast<uint32_t>(i));
  }
  out += ' ';
  origins->push_back(static_cast<uint32_t>(text.size()));
  return out;
}

inline std::vector<std::string> marked(std::string_view bytes, const std::vector<TPassage>& passages) {
  std::vector<std::string> texts;
  for (const TPassage& p : passages) texts.emplace_back(bytes.substr(p.begin, p.end - p.begin));
  return texts;
}

// The text of a class layout's document file ("text-N.js"); "?" when it has none.
inline std::string classText(const std::string& folder, int document) {
  const std::string script = readAll(folder + "/text-" + std::to_string(document) + ".js");
  const std::string start = "txText(" + std::to_string(document) + ",{name:";
  const size_t text = script.find("],text:\"");
  if (script.rfind(start, 0) != 0 || text == std::string::npos || script.size() < text + 8 + 5) return "?";
  return unescapeScript(script.substr(text + 8, script.size() - (text + 8) - 5));  // ends "\"});\r\n"
}

// The entry of pair first-second in its first document's marks file, "" when there is none.
inline std::string classPairEntry(const std::string& folder, int first, int second) {
  const std::string script = readAll(folder + "/marks-" + std::to_string(first) + ".js");
  const std::string start = "txPair(" + std::to_string(first) + "," + std::to_string(second) + ",{";
  const size_t at = script.find(start);
  return at == std::string::npos ? std::string() : script.substr(at, script.find('\n', at) - at);
}

// Each passage the class layout's page marks for pair first-second, as "side colour text": its
// marks applied to the documents' text files, as the page's script does.
inline std::vector<std::string> classMarksOf(const std::string& folder, int first, int second) {
  const std::string entry = classPairEntry(folder, first, second);
  std::vector<std::string> marks;
  for (const auto& [side, document] : {std::pair("d1", first), std::pair("d2", second)}) {
    const std::string key = std::string(",m") + side[1] + ":[";
    const size_t at = entry.find(key);
    if (at == std::string::npos) return {"no marks " + entry};
    const std::string list = entry.substr(at + key.size(), entry.find(']', at) - at - key.size());
    const std::u16string units = toUtf16(classText(folder, document));
    std::vector<size_t> numbers;
    for (size_t from = 0; from < list.size();) {
      const size_t comma = std::min(list.find(',', from), list.size());
      numbers.push_back(static_cast<size_t>(std::stol(list.substr(from, comma - from)) & 0xFFFFFFF));
      from = comma + 1;
    }
    for (size_t k = 0; k + 3 < numbers.size(); k += 4) {
      marks.push_back(std::string(side) + " c" + std::to_string(numbers[k + 2]) + " " +
                      toUtf8(units.substr(numbers[k], numbers[k + 1] - numbers[k])));
    }
  }
  return marks;
}

}  // namespace pagestesting
