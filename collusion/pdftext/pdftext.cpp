// A PDF's text from pdftotext, run as a separate program (base/process.h), and its output shaped as
// the readers' text.
#include "pdftext/pdftext.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "base/paths.h"
#include "base/process.h"
#include "base/text.h"

namespace {

// --- Text ------------------------------------------------------------------------------------------

// Drops a UTF-8 character cut short at the end of bytes, where the kept error output ends.
void dropCutCharacter(std::string& bytes) {
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) bytes.erase(bytes.size() - back);
    return;
  }
}

// ": " and the first line of pdftotext's error output that says "Error" (its warnings, such as
// "May not be a PDF file", come first), else its first line, clean for a message; nothing when
// empty.
std::string reasonOf(std::string errors) {
  const size_t error = errors.find("Error");
  if (error != std::string::npos) {
    const size_t lineStart = errors.find_last_of("\r\n\f", error);
    errors.erase(0, lineStart == std::string::npos ? 0 : lineStart + 1);
  }
  errors.resize(std::min(errors.find_first_of("\r\n\f"), errors.size()));
  dropCutCharacter(errors);
  const std::string line = trim(pdfLines(errors), " \n");
  if (line.empty()) return line;
  std::string reason = ": ";
  reason += line;
  return reason;
}

// For a Windows exit code that is a system status, 0xC0000005 say.
std::string hexadecimal(unsigned long value) {
  char digits[2 * sizeof(value) + 1];
  std::snprintf(digits, sizeof(digits), "%lX", value);
  return digits;
}

}  // namespace

std::string pdfToTextNotFound(const std::string& configured) {
  if (isProgramPath(configured)) {
    return "the PDF-to-text program " + configured + " that pdfToText names does not exist or is not a program";
  }
  return "the PDF-to-text program " + programFileName(configured) +
         " that pdfToText names was not found in the folders of PATH";
}

std::string findPdfToText(const std::string& configured) {
  const std::string name = configured.empty() ? "pdftotext" : configured;
  if (isProgramPath(name)) return isProgramFile(name) ? name : std::string();
  const std::string file = programFileName(name);
  for (const std::string& folder : programFolders()) {
    const bool separated = isProgramPath(folder.substr(folder.size() - 1));
    const std::string candidate = separated ? folder + file : joinPath(folder, file);
    if (isProgramFile(candidate)) return candidate;
  }
  return std::string();
}

bool pdfText(const std::string& program, const std::string& path, int timeoutSeconds, size_t limit,
             std::string& text, std::string& error) {
  text.clear();
  error.clear();
  // Asked first, as where posix_spawn runs as fork (under qemu) a program that cannot run would
  // show as exit status 127.
  if (program.empty() || !isProgramFile(program)) {
    error = "pdftotext not found";
    return false;
  }
  const int seconds = std::max(timeoutSeconds, 1);
  const TProcessClock::time_point deadline = TProcessClock::now() + std::chrono::seconds(seconds);
  const std::string file = !path.empty() && path[0] == '-' ? std::string(".") + kPathSeparator + path : path;
  TProgramRun run = runProgram({program, "-enc", "UTF-8", file, "-"}, deadline, limit, kPdfErrorKept);
  switch (run.result) {
    case TProgramResult::exited:
      if (run.code == 0) break;
      error = "pdftotext failed (exit status " +
              (run.code >= 0xC0000000ul ? "0x" + hexadecimal(run.code) : std::to_string(run.code)) + ")" +
              reasonOf(run.errors);
      return false;
    case TProgramResult::signalled:
      error = "pdftotext failed (signal " + std::to_string(run.code) + ")" + reasonOf(run.errors);
      return false;
    case TProgramResult::notFound:
      error = "pdftotext not found";
      return false;
    case TProgramResult::notStarted:
      error = "pdftotext could not be started (error " + std::to_string(run.code) + ")";
      return false;
    case TProgramResult::timedOut:
      error = "pdftotext ran over " + std::to_string(seconds) + " s";
      return false;
    case TProgramResult::tooLarge:
      error = "the text is larger than " + std::to_string(limit) + " bytes";
      return false;
    case TProgramResult::readFailed:
      error = "pdftotext's output could not be read";
      return false;
    case TProgramResult::lost:
      error = "pdftotext's end could not be seen";
      return false;
  }
  text = pdfLines(run.output);
  if (text.size() > limit) {
    text.clear();
    error = "the text is larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  return true;
}

std::string pdfLines(std::string_view output) {
  std::string text;
  std::string line;
  bool inParagraph = false;  // a line of it written, its "\n" not yet
  auto endLine = [&](bool endsParagraph) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      endsParagraph = true;
    } else {
      if (inParagraph) text.push_back(' ');
      text += line;
      inParagraph = true;
    }
    line.clear();
    if (endsParagraph && inParagraph) {
      text.push_back('\n');
      inParagraph = false;
    }
  };
  for (size_t at = 0; at < output.size();) {
    char32_t c = 0;
    at += utf8CharAt(output, at, c);
    if (c == '\n' || c == '\r') {
      if (c == '\r' && at < output.size() && output[at] == '\n') ++at;
      endLine(false);
    } else if (c == '\f') {
      endLine(true);
    } else if (c == '\t') {
      line.push_back(' ');
    } else if (c >= 0x20 && (c < 0x7F || c >= 0xA0)) {
      appendUtf8(line, c);
    }
  }
  endLine(true);
  return text;
}
