// The HTML reader on any bytes: it never refuses a document under 2 GB, and its text is valid
// UTF-8 with no control character but "\n" (C1 ones included) and ends a line.
#include <cstdint>

#include "fuzz_support.h"
#include "htmltext/htmltext.h"

namespace {

void check(std::string_view html) {
  std::string text = "left over";
  std::string error;
  const bool read = htmlText(html, text, error);
  FUZZ_CHECK(read);
  checkReaderText(read, text, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  // Inside html, body and as many <b> as fill the nesting limit, the input's first element is cut:
  // the cut and the part after it meet every kind of tag and text.
  std::string deep;
  for (size_t i = 2; i < kHtmlDeepestNesting; ++i) deep += "<b>";
  check(deep + std::string(bytes));
  return 0;
}
