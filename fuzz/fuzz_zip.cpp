// The zip reader on any bytes, and on an archive made of the input with a few of its bytes written
// over: a member read is within the limit, a refusal says why and leaves nothing, and an archive
// left whole gives back what was put in it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "zip/zip.h"
#include "zip_builder.h"

namespace {

constexpr size_t kLimit = 64 * 1024;

// Reads a member; true when it was read.
bool check(std::string_view archive, const std::string& name) {
  std::string out = "left over";
  std::string error;
  if (!zipMember(archive, name, kLimit, out, error)) {
    FUZZ_CHECK(out.empty() && !error.empty());
    return false;
  }
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(out.size() <= kLimit);
  FUZZ_CHECK(zipHas(archive, name));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"a", "b", "mimetype", "word/document.xml"}) check(bytes, name);
  if (size == 0) return 0;

  // The first byte tells how many bytes to write over, each given by three more: where (modulo the
  // archive's size) and what. The rest is both members' data, one stored and one deflated.
  const size_t damages = data[0] % 4;
  size_t at = 1;
  struct TDamage {
    size_t offset;
    char value;
  };
  TDamage damage[3];
  size_t count = 0;
  for (; count < damages && size - at >= 3; ++count, at += 3) {
    damage[count] = {static_cast<size_t>(data[at] | data[at + 1] << 8), static_cast<char>(data[at + 2])};
  }
  const std::string payload(bytes.substr(at));
  std::string archive = buildZip({{.name = "a", .data = payload, .deflated = false}, {.name = "b", .data = payload}});
  for (size_t i = 0; i < count; ++i) archive[damage[i].offset % archive.size()] = damage[i].value;

  for (const char* name : {"a", "b"}) {
    const bool read = check(archive, name);
    if (count == 0 && payload.size() <= kLimit) {
      std::string out;
      std::string error;
      FUZZ_CHECK(read);
      FUZZ_CHECK(zipMember(archive, name, kLimit, out, error) && out == payload);
    }
  }
  return 0;
}
