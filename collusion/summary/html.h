// Turning document bytes and names into HTML text: escaping, the assumed encoding, line ends.
#pragma once

#include <string>
#include <string_view>

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Appends bytes[from, to) as HTML text in UTF-8: as UTF-8 when utf8, else each byte as
// Windows-1252; <, >, &, quotes escaped; CR LF and a lone CR become "\n"; NUL and other control
// bytes shown as their visible symbols, since HTML allows none of them.
void appendHtmlText(std::string& out, std::string_view bytes, size_t from, size_t to, bool utf8);

// A name (a path as the configuration gave it) as HTML text, its encoding guessed on its own.
std::string htmlName(std::string_view name);

// Ten-thousandths as a decimal fraction with four digits: 2899 gives "0.2899", 10000 "1.0000".
std::string fractionText(int32_t tenThousandths);
