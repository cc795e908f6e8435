// Writes the generated essays of the mode-3 study benchmark into a folder, for the study timings
// that run the real program at both widths:  txbench_essays FOLDER COUNT
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "corpus.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::cerr << "usage: txbench_essays FOLDER COUNT\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  writeLists(dir);
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    // The same texts as the in-process study benchmark.
    std::ofstream out(dir / ("essay" + std::to_string(i) + ".txt"), std::ios::binary);
    out << generateText(3000, 100 + static_cast<unsigned>(i) % 40);
    if (!out.flush()) {
      std::cerr << "cannot write essay " << i << " in " << dir << "\n";
      return 1;
    }
  }
  return 0;
}
