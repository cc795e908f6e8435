#include "pdftext/pdftext.h"

bool pdfText(const std::string&, const std::string&, std::string& text, std::string& error) {
  text.clear();
  error = "not built yet";
  return false;
}
