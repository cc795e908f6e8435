// The text an RTF document shows a reader, read with the standard library alone.
#pragma once

#include <string>
#include <string_view>

// The deepest nesting of groups read, the document's own group included; word processors stay
// far below it.
inline constexpr int kRtfDeepestGroup = 1000;

// The text an RTF document shows a reader, as UTF-8: one line per paragraph, each ended by "\n"
// (\par always, but for one that ends a paragraph after its footnote; \sect, \page, the start
// and end of a footnote and the end of the document only end a line that holds text), \tab,
// \line and a table cell's end as a blank, a table row's end as a line end. Tables, field results and footnotes are kept; font, colour and style tables,
// document information, pictures, objects, headers, footers, field instructions, hidden text
// (\v), \bin data and every {\* ...} group other than a footnote are left out. A destination
// word leaves out the rest of its group wherever it stands in it, but never the document's own.
//
// \uN characters are read with their \ucN fallbacks skipped; \'hh and raw bytes above 127 are
// read in the code page of the current font's \fcharset or \cpg, else the document's \ansicpg:
// 1250, 1251 and 1252 are known, every other code page is read as 1252. The text holds no
// control character but "\n" and is valid UTF-8 whatever the input; a blank is never collapsed.
//
// False, with text empty and a short English reason in error, when the input does not start with
// {\rtf (after blanks or a UTF-8 byte-order mark), ends with groups open, nests more than
// kRtfDeepestGroup groups, or has a "}" after the document's closing brace; nothing else after
// that brace is read. Time and memory are linear in the input.
bool rtfText(std::string_view rtf, std::string& text, std::string& error);
