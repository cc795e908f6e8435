// The text of a PDF document, as Poppler's pdftotext gives it, run as a separate program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most of pdftotext's error output kept; its first line saying "Error", else its first line,
// is the reason given when it fails.
inline constexpr size_t kPdfErrorKept = 1000;

// Where pdftotext is. A configured name with a separator is that file; a bare name, or
// "pdftotext" when none is configured, is looked for in the folders of PATH (empty ones, the
// current folder, skipped), with ".exe" added on Windows when the name has no extension. The
// file must be a regular file (executable on POSIX). Empty when there is none.
std::string findPdfToText(const std::string& configured);
// Why findPdfToText found nothing for a configured name, with what it tried: "the PDF-to-text
// program C:\Poppler\pdftotext.exe that pdfToText names does not exist or is not a program",
// or, for a bare name, "... was not found in the folders of PATH".
std::string pdfToTextNotFound(const std::string& configured);

// Runs program (a path, as findPdfToText gives it) as "program -enc UTF-8 path -", with an
// argument vector and never a shell, its input the null device, no handle or descriptor of ours
// but its pipes inherited. Messages are not silenced: a line of its error output is the reason
// it failed. A path starting with "-" is given as "./-..." (".\-..." on Windows), so that
// it is not taken for an option.
//
// True with text as pdfLines makes it from the output; error output is then not looked at. False,
// with text empty and a short English reason in error, when program is empty or no program file
// ("pdftotext not found") or the system cannot start it ("pdftotext could not be started (error
// N)"), when it runs over timeoutSeconds (at least 1) by the clock, output closed or not
// ("pdftotext ran over N s"), writes more than limit bytes or its text is longer ("the text is
// larger than N bytes"), ends by a signal or with a status other than 0 ("pdftotext failed (exit
// status 1): <that line>", "... (signal 9)"), or its output cannot be read. The program is
// killed when it runs over or writes too much (on POSIX with every process of its group, the
// group being its own), and always waited for.
bool pdfText(const std::string& program, const std::string& path, int timeoutSeconds, size_t limit,
             std::string& text, std::string& error);

// pdftotext's output as the readers' text. pdftotext writes a line per line of text, an empty
// line after a paragraph and a form feed after each page. Lines end at "\n", "\r\n", "\r" and
// form feeds; consecutive lines that are not empty join with one blank into a paragraph, ended
// by "\n" at an empty line (nothing but blanks once read), a form feed and the end of the
// output. A hyphen at a line's end stays, followed by the blank. Tabs are blanks, other control
// characters (C0, DEL, C1) are dropped, and a byte that does not start a well-formed UTF-8
// character becomes U+FFFD. No empty line is written; other blanks are kept as they are.
std::string pdfLines(std::string_view output);
