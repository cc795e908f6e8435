// Essay-like text and the language lists that match it.
#include "corpus.h"

#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

// Both generateText and writeLists use these arrays, so the stop words and marks put into a text
// are those the lists file names for removal.
const char* const kStopWords[] = {"the", "a", "an", "and", "or", "of", "to", "in", "on", "is", "it", "that", "was", "for"};
const char* const kPunctuation[] = {".", ",", ";", ":", "!", "?", "(", ")", "\"", "'", "-", "..."};

}  // namespace

std::string generateText(size_t bytes, unsigned seed) {
  // mt19937's output is fixed by the standard; the modulo picks keep it portable.
  std::mt19937 random(seed);
  // The pool comes from the same generator as the text, so one more or one fewer draw here changes
  // everything after it for every seed.
  std::vector<std::string> pool;
  for (int i = 0; i < 5000; ++i) {
    std::string word;
    const int length = 3 + static_cast<int>(random() % 7);
    for (int j = 0; j < length; ++j) word += static_cast<char>('a' + random() % 26);
    pool.push_back(word);
  }
  std::string text;
  // The loop can overshoot by one turn: at most nine letters, a three-byte mark and a blank, well
  // within the 64 spare bytes.
  text.reserve(bytes + 64);
  while (text.size() < bytes) {
    // Of 100 picks, 0 to 29 give a stop word, 30 to 32 a number, 33 to 37 a capitalised pool word
    // and the rest a lower-case one.
    const unsigned pick = random() % 100;
    if (pick < 30) {
      text += kStopWords[random() % std::size(kStopWords)];
    } else if (pick < 33) {
      text += std::to_string(random() % 2000);
    } else {
      std::string word = pool[random() % pool.size()];
      if (pick < 38) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      text += word;
    }
    const unsigned tail = random() % 20;
    if (tail == 0) text += kPunctuation[random() % std::size(kPunctuation)];
    text += tail == 1 ? "\n" : " ";
  }
  return text;
}

std::filesystem::path writeLists(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / "lists.txt";
  std::ofstream out(path, std::ios::binary);
  out << "[start stopWords]\n";
  for (const char* word : kStopWords) out << word << "\n";
  out << "[stop stopWords]\n[start punctuation]\n";
  for (const char* mark : kPunctuation) out << mark << "\n";
  out << "[stop punctuation]\n";
  return path;
}
