// The RTF reader on any bytes: a text is valid UTF-8 with no control character but "\n" (C1 ones
// included) and ends a line; a refusal says why and leaves no text.
#include <cstdint>

#include "fuzz_support.h"
#include "rtf/rtf.h"

namespace {

void check(std::string_view rtf) {
  std::string text = "left over";
  std::string error;
  const bool read = rtfText(rtf, text, error);
  checkReaderText(read, text, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  // Most inputs are not RTF; as a document's body they reach the reader's every path.
  check("{\\rtf1 " + std::string(bytes) + "}");
  return 0;
}
