// Console output with the C library's streams, written as bytes (never as a format), or as
// characters on a Windows console.
#include "run/console.h"

#include <cstdio>

#include "base/terminal.h"

void printLine(const std::string& text) { writeToStream(stdout, text + "\n"); }

void printErrorLine(const std::string& text) { writeToStream(stderr, escapeControls(text) + "\n"); }
