// Loading key=value lines with whole-line comments; every malformed line is skipped silently.
#include "config/keyvaluefile.h"

#include "base/text.h"
#include "base/reading.h"

namespace {
// The characters cut from both ends of a key and of a value; blanks inside them stay, so " a \t= 1
// " gives "a" and "1".
const char* const kBlanks = " \n\r\t";
}

int TKeyValueFile::load(const std::string& path) {
  if (path.empty()) return -1;
  std::string text = readTextFile(path);
  // The encoding is judged on the bytes as read, before toSettingsText gets the text to change. An
  // empty path has returned by now and leaves the flag of the load before.
  utf8 = text.compare(0, 3, "\xEF\xBB\xBF") == 0 || isValidUtf8(text);
  toSettingsText(text);
  if (text.empty()) return 0;
  size_t position = 0;
  for (;;) {
    const size_t end = text.find(lineEnd, position);
    // Only lines closed by lineEnd are taken, so text after the last one would be dropped; a final
    // "a=1" without a break counts because the text arrives here with its last line closed.
    if (end == std::string::npos) break;
    const std::string line = text.substr(position, end - position);
    position = end + lineEnd.size();
    // The first separator splits the line, so "a=b=c" gives key "a" and value "b=c".
    const size_t split = line.find(separator);
    if (split == std::string::npos) continue;
    // The untrimmed line is tested: an indented "  //a=1" is no comment but an entry with the key
    // "//a".
    if (line.compare(0, commentMark.size(), commentMark) == 0) continue;
    std::string key = trim(line.substr(0, split), kBlanks);
    std::string value = trim(line.substr(split + separator.size()), kBlanks);
    // A line "a=" after "a=1" is skipped here, so the earlier value stays.
    if (key.empty() || value.empty()) continue;
    entries[std::move(key)] = std::move(value);
  }
  return count();
}

void TKeyValueFile::recodeValues(std::string (*recode)(const std::string&)) {
  for (auto& entry : entries) entry.second = recode(entry.second);
}

std::string TKeyValueFile::lookup(const std::string& key) {
  if (key.empty()) return std::string();
  return entries[key];
}

void TKeyValueFile::setValue(const std::string& key, const std::string& value) {
  if (key.empty() || value.empty()) return;
  entries[key] = value;
}

std::vector<std::string> TKeyValueFile::keysStartingWith(const std::string& prefix) const {
  std::vector<std::string> keys;
  // The map is sorted, so the keys sharing a prefix stand together and the first one without it
  // ends the walk. Byte order puts "file10" before "file2".
  for (auto it = entries.lower_bound(prefix); it != entries.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (!it->second.empty()) keys.push_back(it->first);
  }
  return keys;
}

std::string TKeyValueFile::message(const std::string& key, const std::string& parameter,
                                   const std::string& placeholder) {
  std::string text = lookup(key);
  if (text.empty()) return key + " " + parameter;
  // An empty placeholder would be found at position 0 and put the parameter in front of the text,
  // so it counts as not found.
  const size_t at = placeholder.empty() ? std::string::npos : text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), parameter);
  return text;
}
