#include "htmltext/htmltext.h"

bool htmlText(std::string_view, std::string& text, std::string& error) {
  text.clear();
  error = "not built yet";
  return false;
}
