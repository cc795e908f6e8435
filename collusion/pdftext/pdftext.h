// The text of a PDF document, as a separate PDF-to-text program gives it.
#pragma once

#include <string>

// False, with text empty and a short English reason in error, when the text cannot be had.
bool pdfText(const std::string& program, const std::string& path, std::string& text, std::string& error);
