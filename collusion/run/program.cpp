// The program: banner, configuration path, one study, and the exit status decided in one place.
#include "run/program.h"

#include <new>
#include <system_error>

#include "base/terminal.h"
#include "base/exception.h"
#include "base/filestatus.h"
#include "config/keys.h"
#include "run/console.h"
#include "run/study.h"

namespace {

const char* const kUsage = "usage: txcollusion CONFIG | --help | --version";

// The help around the configuration keys, whose lines come from the key table.
const char* const kHelpBefore[] = {
    "",
    "Runs one collusion study: compares the documents a configuration file lists by the word",
    "n-grams (chunks) they share. Several arguments are joined with single blanks into one path.",
    "",
};
const char* const kHelpAfter[] = {
    "",
    "Exit status: 0 every step succeeded, 1 a step failed,",
    "  -1 (255) the configuration or message file cannot be read.",
};

// A reading failure as a sentence: the exception names it by a code before the path.
std::string readingFailure(const std::string& message) {
  static const std::pair<const char*, const char*> kCodes[] = {
      {"file_not_exists: ", "does not exist"},
      {"file_not_readable: ", "could not be read (no permission or a read error)"},
      {"file_not_regular: ", "is a folder or a device, not a file"},
      {"file_too_large: ", "is larger than this program can hold"},
  };
  for (const auto& [code, sentence] : kCodes) {
    const std::string_view prefix(code);
    if (message.compare(0, prefix.size(), prefix) == 0) {
      return "txcollusion: the file " + message.substr(prefix.size()) + " " + sentence;
    }
  }
  return "txcollusion: " + message;
}

void printHelp() {
  printLine(kUsage);
  for (const char* line : kHelpBefore) printLine(line);
  for (const std::string& line : keyHelpLines()) printLine(line);
  for (const char* line : kHelpAfter) printLine(line);
}

}  // namespace

int runCollusion(const std::vector<std::string>& arguments) {
  return runCollusion(arguments, [] { return std::make_unique<TStudy>(); });
}

int runCollusion(const std::vector<std::string>& arguments, const std::function<std::unique_ptr<TStudy>()>& makeStudy) {
  TLog log;
  if (arguments.empty()) {
    printErrorLine(kUsage);
    return 1;
  }
  // Only a lone option is one: several arguments are joined into a path, and a configuration may be
  // called "--help x".
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    printHelp();
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    printLine(std::string("txcollusion ") + TX_VERSION);
    return 0;
  }
  printLine(" --oOo--");
  printLine(std::string(" txcollusion ") + TX_VERSION);
  printLine(" Text collusion detection by word n-grams");
  printLine(" ");
  std::string path = arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) path += " " + arguments[i];
  // The path is outside text: it must not drive the terminal.
  printLine("Config file: " + escapeControls(path));
  if (path.empty()) return 1;
  // Said plainly before anything else: no catalogue can be loaded without the configuration.
  if (isDirectory(path)) {
    printErrorLine("txcollusion: the configuration path is a folder, not a file: " + path);
    return -1;
  }
  if (!pathExists(path)) {
    printErrorLine("txcollusion: the configuration file was not found: " + path);
    return -1;
  }
  // A study the system ends has saved its log and named its lost outputs already.
  try {
    return makeStudy()->run(path, &log) ? 0 : 1;
  } catch (const CmtException& exception) {
    printLine("An exception occurred. Exception: " + escapeControls(exception.getMessage()));
    printErrorLine(readingFailure(exception.getMessage()));
    return -1;
  } catch (const std::bad_alloc&) {
    // Documents of hundreds of megabytes can exhaust a 32-bit process: say so instead of aborting.
    printErrorLine("txcollusion: out of memory; the study was not completed");
  } catch (const std::system_error& error) {
    printErrorLine(std::string("txcollusion: ") + error.what() + "; the study was not completed");
  }
  return 1;
}
