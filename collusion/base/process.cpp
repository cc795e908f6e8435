// What running a program takes on every platform: its command line for Windows, and the pieces of
// its streams taken in.
#include "base/process.h"

#include <algorithm>
#include <climits>
#include <cstdint>

int millisecondsLeft(TProcessClock::time_point deadline) {
  const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TProcessClock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, INT_MAX));
}

bool takeOutput(TProgramRun& run, std::string_view piece, size_t limit) {
  if (piece.size() > limit - run.output.size()) return false;
  run.output.append(piece);
  return true;
}

void takeErrors(TProgramRun& run, std::string_view piece, size_t kept) {
  if (run.errors.size() < kept) run.errors.append(piece.substr(0, kept - run.errors.size()));
}

std::u16string windowsArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  std::u16string quoted = u"\"";
  size_t backslashes = 0;  // those just before c, which mean themselves unless a quote follows
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    quoted.push_back(c);
    backslashes = 0;
  }
  quoted.append(2 * backslashes, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

std::u16string windowsCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    if (!line.empty()) line.push_back(u' ');
    line += windowsArgument(argument);
  }
  return line;
}
