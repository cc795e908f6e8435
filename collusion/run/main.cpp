// txcollusion: runs one study given the path of its configuration file.
#include "base/terminal.h"
#include "run/program.h"

int main(int argc, char** argv) { return runCollusion(programArguments(argc, argv)); }
