// Outside text made harmless to show on a terminal; the terminal itself is each platform's
// (system_posix.cpp, system_windows.cpp).
#include "base/terminal.h"

#include "base/text.h"

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

}  // namespace

std::string escapeControls(std::string_view text) {
  // In text that is not UTF-8 (Windows-1252, say) bytes 0x80-0x9F are printable letters.
  const bool utf8 = isValidUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      appendEscaped(out, byte);
    } else if (utf8 && byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      appendEscaped(out, byte);
      appendEscaped(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}
