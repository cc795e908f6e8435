// The summary's CSV fields and rows read back by an RFC 4180 reader of their own.
#include <cstdint>
#include <cstring>
#include <optional>

#include "fuzz_support.h"
#include "csv/csv.h"

namespace {

bool formulaByte(char c) { return c != '\0' && std::strchr("=+-@\t\r", c) != nullptr; }

// The text a spreadsheet should show for a path: a "'" before one it would evaluate.
std::string shown(std::string_view path) {
  return !path.empty() && formulaByte(path.front()) ? "'" + std::string(path) : std::string(path);
}

// One record's fields (without its line end) as RFC 4180 reads them; none when it breaks the rules:
// a quote inside an unquoted field, or a quoted field with a lone quote or no closing quote.
std::optional<std::vector<std::string>> readRecord(std::string_view line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    std::string field;
    if (at < line.size() && line[at] == '"') {
      for (++at;; ++at) {
        if (at == line.size()) return std::nullopt;
        if (line[at] != '"') {
          field += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
          field += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
      if (at < line.size() && line[at] != ',') return std::nullopt;
    } else {
      const size_t end = std::min(line.find(',', at), line.size());
      field.assign(line.substr(at, end - at));
      if (field.find_first_of("\"\r\n") != std::string::npos) return std::nullopt;
      // Unquoted, the first byte is what a spreadsheet sees first.
      FUZZ_CHECK(field.empty() || !formulaByte(field.front()));
      at = end;
    }
    fields.push_back(field);
    if (at == line.size()) return fields;
    ++at;  // the comma
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Two paths split at the first 0x01 byte; the second is empty without one.
  const size_t split = bytes.find('\x01');
  const std::string_view first = bytes.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

  const std::optional<std::vector<std::string>> field = readRecord(csvField(first));
  FUZZ_CHECK(field && field->size() == 1 && field->front() == shown(first));

  const std::string row = csvRow({0, 1, 7, 8, 3, 2899}, first, second);
  FUZZ_CHECK(!row.empty() && row.back() == '\n');
  const std::optional<std::vector<std::string>> fields = readRecord(std::string_view(row).substr(0, row.size() - 1));
  FUZZ_CHECK(fields.has_value());
  FUZZ_CHECK(*fields == (std::vector<std::string>{shown(first), shown(second), "7", "8", "3", "0.2899"}));
  return 0;
}
