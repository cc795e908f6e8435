// The one key/value store: configuration file, message catalogue and per-pair record.
#pragma once

#include <map>
#include <string>
#include <vector>

class TKeyValueFile {
 public:
  // -1 for an empty path (nothing read), 0 for an empty file, otherwise the number of entries held.
  // Adds to what is held; a key read again replaces its value. A leading byte-order mark is
  // skipped and a lone CR ends a line. A file that cannot be read (missing, unreadable, not a
  // regular file) raises CmtException and leaves the store as it was.
  int load(const std::string& path);
  // Whether the last file loaded was UTF-8: it started with the byte-order mark or was valid UTF-8
  // (plain ASCII included). Editors on Windows otherwise wrote it in the ANSI code page.
  bool readAsUtf8() const { return utf8; }
  // Puts every value held through recode (a change of encoding).
  void recodeValues(std::string (*recode)(const std::string&));
  // The value held for key, or an empty text. A non-empty key that is not held is added with an
  // empty value, so count() includes it afterwards.
  std::string lookup(const std::string& key);
  // Stores or replaces the value when key and value are both non-empty; otherwise does nothing.
  void setValue(const std::string& key, const std::string& value);
  int count() const { return static_cast<int>(entries.size()); }
  // The keys beginning with prefix that hold a value, in byte order.
  std::vector<std::string> keysStartingWith(const std::string& prefix) const;

  // The catalogue text for key with its first placeholder replaced by parameter, inserted as it is;
  // a key without a text gives the key, one blank and the parameter.
  std::string message(const std::string& key, const std::string& parameter,
                      const std::string& placeholder);

 private:
  std::map<std::string, std::string> entries;
  bool utf8 = true;
  const std::string separator = "=";
  const std::string commentMark = "//";
  const std::string lineEnd = "\n";
};
