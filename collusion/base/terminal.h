// The terminal: whether a stream is one, and outside text made harmless to show on it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Whether stream is a terminal (a console window on Windows); false for files and pipes.
[[nodiscard]] bool isTerminal(std::FILE* stream);

// text with its control characters shown as "\xHH" per byte, so that a name cannot clear the
// screen, move the cursor or retitle the window: bytes 0x00-0x1F and 0x7F, and, when the whole
// text is valid UTF-8, the C1 characters U+0080-U+009F (as "\xc2\xHH"). Other bytes, the backslash
// among them, stay as they are, so a plain path comes back unchanged.
[[nodiscard]] std::string escapeControls(std::string_view text);
