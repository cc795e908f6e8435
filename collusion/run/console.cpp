// Console output with the C library's streams, written as bytes (never as a format).
#include "run/console.h"

#include <cstdio>

#include "base/terminal.h"

void printLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void printErrorLine(const std::string& text) {
  const std::string shown = escapeControls(text);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
