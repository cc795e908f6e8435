// The program: banner, configuration path, one study, and the exit status decided in one place.
#include "run/program.h"

#include <new>

#include "base/textfile.h"
#include "run/console.h"
#include "run/study.h"

int runCollusion(const std::vector<std::string>& arguments) {
  TLog log;
  if (arguments.empty()) return 1;
  printLine(" --oOo--");
  printLine(std::string(" txcollusion ") + TX_VERSION);
  printLine(" Text collusion detection by word n-grams");
  printLine(" ");
  std::string path = arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) path += " " + arguments[i];
  printLine("Config file: " + path);
  if (path.empty()) return 1;
  try {
    TStudy study;
    return study.run(path, &log) ? 0 : 1;
  } catch (const CmtException& exception) {
    printLine("An exception occurred. Exception: " + exception.getMessage());
    return -1;
  } catch (const std::bad_alloc&) {
    // Documents of hundreds of megabytes can exhaust a 32-bit process: say so instead of aborting.
    printErrorLine("txcollusion: out of memory; the study was not completed");
    return 1;
  }
}
