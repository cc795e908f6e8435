// The terminal: whether a stream is one, and outside text made harmless to show on it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Whether stream is a terminal (a console window on Windows); false for files and pipes.
[[nodiscard]] bool isTerminal(std::FILE* stream);

// Writes text to stream and flushes it: as bytes to a file or pipe; on a Windows console as the
// characters the name encoding spells (UTF-8 or the ANSI code page), so that names outside the
// console's code page show as they are.
void writeToStream(std::FILE* stream, std::string_view text);

// The program's arguments after its name: argv as given on POSIX; on Windows read from the wide
// command line and put in UTF-8, so that a path outside the ANSI code page arrives whole.
[[nodiscard]] std::vector<std::string> programArguments(int argc, char** argv);

// text with its control characters shown as "\xHH" per byte, so that a name cannot clear the
// screen, move the cursor or retitle the window: bytes 0x00-0x1F and 0x7F, and, when the whole
// text is valid UTF-8, the C1 characters U+0080-U+009F (as "\xc2\xHH"). Other bytes, the backslash
// among them, stay as they are, so a plain path comes back unchanged.
[[nodiscard]] std::string escapeControls(std::string_view text);
