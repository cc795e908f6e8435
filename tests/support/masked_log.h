// The run log as the tests compare it: what differs from one run to the next masked, so that two
// runs, a run and its expected file, or the Linux and the Windows build give the same text.
// scripts/test_lib.sh (masked_log) masks by the same rule for the shell tests.
#pragma once

#include <regex>
#include <string>
#include <utility>

// "\" read as "/": the Windows build names the paths the Linux build names.
inline std::string withSlashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// Each entry's time stamp, "(1) 2024-05-01 09:30:00: ", reads "(1) <stamp>: ", each elapsed mark
// " [00:00:01.25]" reads " [<elapsed>]", and "\" reads "/". Line ends are kept as they are.
inline std::string maskedLog(std::string text) {
  static const std::regex stamp(R"((^|\n)\((\d)\) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d: )");
  static const std::regex elapsed(R"( \[\d{2,}:\d\d:\d\d\.\d\d\])");
  text = std::regex_replace(withSlashes(std::move(text)), stamp, "$1($2) <stamp>: ");
  return std::regex_replace(text, elapsed, " [<elapsed>]");
}
