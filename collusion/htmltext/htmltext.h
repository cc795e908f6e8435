// The text an HTML document shows a reader, parsed with libxml2's HTML parser.
#pragma once

#include <string>
#include <string_view>

// False, with text empty and a short English reason in error, when the document cannot be read.
bool htmlText(std::string_view html, std::string& text, std::string& error);
