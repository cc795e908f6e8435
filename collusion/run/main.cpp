// txcollusion: runs one study given the path of its configuration file.
#include <string>
#include <vector>

#include "run/program.h"

int main(int argc, char** argv) {
  return runCollusion(std::vector<std::string>(argv + 1, argv + argc));
}
