// The RTF reader on any bytes: a text is valid UTF-8 with no control character but "\n" (C1 ones
// included) and ends a line; a refusal says why and leaves no text.
#include <cstdint>

#include "fuzz_support.h"
#include "rtf/rtf.h"
#include "summary/html.h"

namespace {

void check(std::string_view rtf) {
  std::string text = "left over";
  std::string error;
  if (!rtfText(rtf, text, error)) {
    FUZZ_CHECK(text.empty() && !error.empty());
    return;
  }
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(isValidUtf8(text));
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    FUZZ_CHECK(c == '\n' || (c >= 0x20 && c != 0x7F));
    // U+0080 to U+009F
    FUZZ_CHECK(!(c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0));
  }
  FUZZ_CHECK(text.empty() || text.back() == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  // Most inputs are not RTF; as a document's body they reach the reader's every path.
  check("{\\rtf1 " + std::string(bytes) + "}");
  return 0;
}
