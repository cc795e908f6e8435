// The stop words, punctuation entries and numbers of the study's language, read from the lists file.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TLanguageLists {
 public:
  // False for an empty path or a file that cannot be read (missing, unreadable, not a regular
  // file); a section found in the file replaces its list, the other lists stay as they were.
  // A leading byte-order mark is skipped and a lone CR ends a line.
  bool load(const std::string& path);

  int stopWordCount() const { return static_cast<int>(stopWords.size()); }
  int punctuationCount() const { return static_cast<int>(punctuation.size()); }
  int numberCount() const { return static_cast<int>(numbers.size()); }
  // None (nullptr) for an index outside the list.
  const std::string* stopWord(int index) const;
  const std::string* punctuationEntry(int index) const;
  const std::string* number(int index) const;
  // Rewrites every stop word and punctuation entry, so that they match text normalised the same
  // way; an entry left empty or blank is dropped.
  void rewriteEntries(const std::function<std::string(const std::string&)>& stopWord,
                      const std::function<std::string(const std::string&)>& punctuationEntry);

 private:
  std::vector<std::string> stopWords;
  std::vector<std::string> punctuation;
  std::vector<std::string> numbers;
  const std::string startStopWords = "[start stopWords]";
  const std::string stopStopWords = "[stop stopWords]";
  const std::string startPunctuation = "[start punctuation]";
  const std::string stopPunctuation = "[stop punctuation]";
  const std::string startNumbers = "[start numbers]";
  const std::string stopNumbers = "[stop numbers]";
};
