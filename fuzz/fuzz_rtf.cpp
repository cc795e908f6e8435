// The RTF reader on any bytes: a text is valid UTF-8 with no control character but "\n" (C1 ones
// included) and ends a line; a refusal says why and leaves no text.
#include <cstdint>

#include "fuzz_support.h"
#include "rtf/rtf.h"

namespace {

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool validUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t value = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4, value = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return false;
    i += length;
  }
  return true;
}

void check(std::string_view rtf) {
  std::string text = "left over";
  std::string error;
  if (!rtfText(rtf, text, error)) {
    FUZZ_CHECK(text.empty() && !error.empty());
    return;
  }
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(validUtf8(text));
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
