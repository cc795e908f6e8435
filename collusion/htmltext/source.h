// An HTML document's bytes as the parser reads them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// html as UTF-8: decoded by its byte-order mark, else the charset a <meta> tag names in its first
// 1024 bytes, else as UTF-8 when it is valid UTF-8 and as Windows-1252 when not (see htmlText);
// what the parser would take for markup of its own filtered out.
std::string parserSource(std::string_view html);

// ASCII's capital letters lowered, every other byte as it is.
char asciiLowered(char c);
// Where needle (lower case) stands in text from from on, whatever the case of text; npos if not.
size_t findNoCase(std::string_view text, std::string_view needle, size_t from);
