// Rewriting a text where a pattern occurs: the one pass that each punctuation entry, and each stop
// word holding a blank, makes over the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every occurrence of pattern becomes one blank, in one pass, the search going on after the
// occurrence. With eraseStandalone, an occurrence with a blank before it (in the text as changed so
// far) and a blank after it goes instead together with the blank after it; the search then goes on
// one byte after the occurrence's start, so the byte that moved into that place is passed over.
// In place and in linear time; with origins (one per byte of text), a replacing blank takes the
// origin of the occurrence's first byte and every kept byte keeps its own. An empty pattern
// changes nothing.
void rewriteOccurrences(std::string& text, std::vector<uint32_t>* origins, std::string_view pattern,
                        bool eraseStandalone);
