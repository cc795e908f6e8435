// What the harnesses share: a scratch file per process and the reading rules' reference.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

// Stops the run on a mismatch, naming the check.
#define FUZZ_CHECK(condition)                                                    \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "check failed: %s at line %d\n", #condition, __LINE__); \
      __builtin_trap();                                                          \
    }                                                                            \
  } while (0)

// Writes bytes to a scratch file of this process named after tag; its path.
inline std::string scratchFile(const std::string& tag, std::string_view bytes) {
  // Memory-backed where the system has it: the harnesses write one file per execution.
  static const std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  const std::string path = folder + "/txfuzz-" + std::to_string(::getpid()) + "-" + tag;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) __builtin_trap();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// The lines of a settings file as the documented rules give them: a leading UTF-8 byte-order mark
// dropped; CR LF, a lone LF and a lone CR each end a line.
inline std::vector<std::string> settingsLines(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

inline std::string trimBlanks(const std::string& text) {
  const char* blanks = " \n\r\t";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// What a document reader hands on: on refusal no text and a reason; else valid UTF-8 with no
// control character but "\n" (C1 ones included), ending a line.
inline void checkReaderText(bool read, const std::string& text, const std::string& error) {
  if (!read) {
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
