// Everything the program prints goes through here.
#pragma once

#include <string>

// One line and a line break on standard output, flushed.
void printLine(const std::string& text);
// One line and a line break on standard error.
void printErrorLine(const std::string& text);
