// Whole studies run in process: the input gives a configuration, a lists file and two or three
// documents, written to a fresh folder that every output is forced into; the outputs must be
// complete files of their formats.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "fuzz_support.h"
#include "log/log.h"
#include "run/study.h"

namespace fs = std::filesystem;

namespace {

// Document names a spreadsheet or a file name could trip over; two may meet in one name.
const char* const kNames[] = {"essay.txt", "essay",     "=HYPERLINK(\"x\").txt", "-notes.txt", "@sum",
                              "a,b \"c\".txt", "a.b",   "b.c",                   "caf\xE9.txt", ".hidden"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

// Keys the harness sets itself: what is read or written, and where.
bool harnessKey(const std::string& key) {
  static const char* const keys[] = {"dirVocabularies", "dirReports", "saveLogIn",        "summaryFile",
                                     "htmlReport",      "threads",    "languageFileName", "interLangFileName"};
  if (key.compare(0, 4, "file") == 0) return true;
  for (const char* own : keys) {
    if (key == own) return true;
  }
  return false;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

// The CR LF lines of an output; a last line without a line end counts too.
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A report: six "label: value" lines.
void checkReport(const fs::path& path) {
  const std::vector<std::string> lines = crlfLines(readAll(path));
  FUZZ_CHECK(lines.size() == 6);
  for (const std::string& line : lines) {
    const size_t colon = line.find(": ");
    FUZZ_CHECK(colon != std::string::npos && colon > 0);
    FUZZ_CHECK(line.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == colon);
  }
}

// The summary: its header and one six-field row per report written. The names hold no CR or LF,
// so every row is one line.
void checkSummary(const fs::path& path, size_t reports) {
  const std::vector<std::string> lines = crlfLines(readAll(path));
  FUZZ_CHECK(!lines.empty() && lines[0] == "document1,document2,chunks1,chunks2,common,similarity");
  FUZZ_CHECK(lines.size() == reports + 1);
  for (size_t i = 1; i < lines.size(); ++i) {
    size_t fields = 1;
    bool quoted = false;
    for (const char c : lines[i]) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) ++fields;
    }
    FUZZ_CHECK(!quoted && fields == 6);
  }
}

// Every log line is an entry: "(level) time: text".
void checkLog(const fs::path& path) {
  for (const std::string& line : crlfLines(readAll(path))) {
    FUZZ_CHECK(line.size() > 4 && line[0] == '(' && line[1] >= '0' && line[1] <= '9' && line[2] == ')');
  }
}

void checkOutputs(const fs::path& root) {
  size_t reports = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    // A temporary name left behind is a file some writer never finished.
    FUZZ_CHECK(!(name.compare(0, 3, "~tx") == 0 && name.size() >= 7 && name.compare(name.size() - 4, 4, ".tmp") == 0));
    if (entry.path().parent_path() == root / "reports" && entry.is_regular_file()) {
      checkReport(entry.path());
      ++reports;
    }
  }
  if (fs::exists(root / "summary.csv")) checkSummary(root / "summary.csv", reports);
  FUZZ_CHECK(fs::exists(root / "log" / "log.log"));
  checkLog(root / "log" / "log.log");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int documentCount = 2 + (data[0] & 1);
  const char* threads = (data[0] & 2) ? "2" : "1";
  // The configuration, the lists file, then the documents, separated by 0x00 0x01.
  std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string separator("\0\x01", 2);
  std::vector<std::string_view> parts;
  for (size_t at = 0; parts.size() < 2 + static_cast<size_t>(documentCount);) {
    at = rest.find(separator);
    parts.push_back(rest.substr(0, at));
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 2);
  }
  parts.resize(2 + static_cast<size_t>(documentCount));

  static const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string folder = base + "/txfuzz-study-XXXXXX";
  FUZZ_CHECK(::mkdtemp(folder.data()) != nullptr);
  const fs::path root(folder);
  fs::create_directories(root / "vocabularies");
  fs::create_directories(root / "reports");
  fs::create_directories(root / "html");
  fs::create_directories(root / "log");

  std::string config;
  for (const std::string& line : settingsLines(parts[0])) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos && harnessKey(trimBlanks(line.substr(0, equals)))) continue;
    config += line + "\n";
  }
  // Documents in two folders, so that equal names meet.
  for (int i = 0; i < documentCount; ++i) {
    const uint8_t choice = data[1 + i];
    const std::string path = folder + "/in/" + ((choice & 0x80) ? "b/" : "a/") + kNames[choice % kNameCount];
    if (!fs::exists(path)) writeAll(path, parts[2 + static_cast<size_t>(i)]);
    config += "file" + std::to_string(i + 1) + "=" + path + "\n";
  }
  writeAll(root / "lists.txt", parts[1]);
  config += "languageFileName=" + folder + "/lists.txt\n";
  config += "dirVocabularies=" + folder + "/vocabularies\ndirReports=" + folder + "/reports\n";
  config += "saveLogIn=" + folder + "/log\nsummaryFile=" + folder + "/summary.csv\n";
  config += "htmlReport=" + folder + "/html\nthreads=" + std::string(threads) + "\n";
  writeAll(root / "study.cfg", config);

  TLog log;
  TStudy().run(folder + "/study.cfg", &log);
  checkOutputs(root);

  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
