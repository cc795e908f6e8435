// Everything the program prints goes through here.
#pragma once

#include <string>

// One line and a line break on standard output, flushed. The text goes out as it is: outside text
// (a path) is escaped by the caller (escapeControls).
void printLine(const std::string& text);
// One line and a line break on standard error, its control characters shown escaped
// (escapeControls): these lines name outside paths, which must not drive the terminal.
void printErrorLine(const std::string& text);
