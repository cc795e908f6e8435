// Writes the archive benchmark's essays: ARCHIVED earlier essays, every one its own text, into
// FOLDER/archive, and CLASS new ones into FOLDER/class, of which every fifth copies two thirds of
// an earlier essay and every tenth a third of a classmate's:
//   txbench_archive_corpus FOLDER ARCHIVED CLASS
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "corpus.h"

namespace {

bool write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (out.flush()) return true;
  std::cerr << "cannot write " << path << "\n";
  return false;
}

std::string essay(unsigned number) { return generateText(3000, 1000000u + number); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[2]) <= 0 || std::atoi(argv[3]) <= 0) {
    std::cerr << "usage: txbench_archive_corpus FOLDER ARCHIVED CLASS\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const unsigned archived = static_cast<unsigned>(std::atoi(argv[2]));
  const unsigned members = static_cast<unsigned>(std::atoi(argv[3]));
  std::filesystem::create_directories(dir / "archive");
  std::filesystem::create_directories(dir / "class");
  writeLists(dir);
  for (unsigned i = 0; i < archived; ++i) {
    if (!write(dir / "archive" / ("essay" + std::to_string(i) + ".txt"), essay(i))) return 1;
  }
  for (unsigned i = 0; i < members; ++i) {
    std::string text = essay(archived + i);
    if (i % 5 == 0) {
      // Two thirds of an earlier essay, spread over the archive.
      const std::string source = essay((i * 7919u) % archived);
      text = text.substr(0, text.size() / 3) + " " + source.substr(0, source.size() * 2 / 3);
    } else if (i % 10 == 3) {
      // A third of the classmate's before.
      const std::string source = essay(archived + i - 1);
      text = text.substr(0, text.size() * 2 / 3) + " " + source.substr(source.size() / 3, source.size() / 3);
    }
    if (!write(dir / "class" / ("new" + std::to_string(i) + ".txt"), text)) return 1;
  }
  return 0;
}
