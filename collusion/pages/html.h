// Turning document bytes and names into HTML text: escaping, the assumed encoding, line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

// Appends bytes[from, to) as HTML text in UTF-8: as UTF-8 when utf8, else each byte as
// Windows-1252; <, >, &, quotes escaped; CR LF and a lone CR become "\n"; NUL and other control
// bytes shown as their visible symbols, since HTML allows none of them.
void appendHtmlText(std::string& out, std::string_view bytes, size_t from, size_t to, bool utf8);

// Appends bytes as the content of a JavaScript string literal holding the text appendHtmlText
// shows for them: the same characters, each line end and control byte turned the same way, with
// quotes, backslashes, line ends, tabs and the line and paragraph separators escaped.
void appendScriptText(std::string& out, std::string_view bytes, bool utf8);

// Turns offsets into bytes, ascending, into offsets into the UTF-16 code units of the text
// appendScriptText gives for them, in place, as a browser counts a string. An offset inside a
// character or a CR LF counts as its start.
void toShownUnits(std::string_view bytes, bool utf8, std::vector<uint32_t>& offsets);

// A name (a path as the configuration gave it) as HTML text, its encoding guessed on its own.
std::string htmlName(std::string_view name);
