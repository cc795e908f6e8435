// Reading zip archives: the end record found from the back, the central directory walked with
// every size checked against the bytes there are, members inflated in bounded steps.
#include "zip/zip.h"

#ifndef ZLIB_CONST
#define ZLIB_CONST  // zlib reads the archive through const pointers
#endif
#include <zlib.h>

#include <cstdint>

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndRecord = 0x06054b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kLongestComment = 0xFFFF;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;  // in a 32-bit field: the value is in a ZIP64 record
constexpr uint16_t kEncrypted = 0x0001;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// Inflated per call to zlib: a member that lies about its size is caught within one step.
constexpr size_t kInflateStep = 64 * 1024;

// Little-endian fields; the caller has checked that the bytes are there.
uint16_t read16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}
uint32_t read32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(read16(bytes, at)) | static_cast<uint32_t>(read16(bytes, at + 2)) << 16;
}

// A member as the central directory records it.
struct TEntry {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localOffset = 0;
};

// The central directory's bytes and the number of entries the end record says it holds.
struct TDirectory {
  std::string_view bytes;
  uint32_t count = 0;
};

// Where the end record starts: the one nearest the end whose comment fits in the archive (a
// comment may itself hold the signature). npos when there is none.
size_t findEndRecord(std::string_view archive) {
  if (archive.size() < kEndRecordSize) return std::string_view::npos;
  const size_t last = archive.size() - kEndRecordSize;
  const size_t first = last > kLongestComment ? last - kLongestComment : 0;
  for (size_t at = last + 1; at-- > first;) {
    if (read32(archive, at) == kEndRecord && read16(archive, at + 20) <= last - at) return at;
  }
  return std::string_view::npos;
}

bool readDirectory(std::string_view archive, TDirectory& directory, std::string& error) {
  const size_t end = findEndRecord(archive);
  if (end == std::string_view::npos) {
    const bool started = archive.size() >= 4 && read32(archive, 0) == kLocalHeader;
    error = started ? "cut short: the zip archive has no end record" : "not a zip archive: no end record";
    return false;
  }
  const uint16_t disk = read16(archive, end + 4);
  const uint16_t directoryDisk = read16(archive, end + 6);
  const uint16_t countHere = read16(archive, end + 8);
  const uint16_t count = read16(archive, end + 10);
  const uint32_t size = read32(archive, end + 12);
  const uint32_t offset = read32(archive, end + 16);
  const bool zip64Locator = end >= kZip64LocatorSize && read32(archive, end - kZip64LocatorSize) == kZip64Locator;
  if (zip64Locator || count == 0xFFFF || size == kZip64Marker || offset == kZip64Marker) {
    error = "a ZIP64 archive, which is not read";
    return false;
  }
  if (disk != 0 || directoryDisk != 0 || countHere != count) {
    error = "a zip archive split across several files";
    return false;
  }
  // 64-bit sums: two 32-bit fields never overflow them, on any width of size_t.
  if (uint64_t{offset} + size > end) {
    error = "damaged zip archive: the central directory lies outside the archive";
    return false;
  }
  directory.bytes = archive.substr(offset, size);
  directory.count = count;
  return true;
}

// The first entry named name. False with a reason when the directory is damaged; found says
// whether the name was met.
bool findEntry(const TDirectory& directory, std::string_view name, TEntry& entry, bool& found, std::string& error) {
  found = false;
  const std::string_view bytes = directory.bytes;
  size_t at = 0;
  for (uint32_t i = 0; i < directory.count; ++i) {
    if (bytes.size() - at < kCentralHeaderSize || read32(bytes, at) != kCentralHeader) {
      error = "damaged zip archive: the central directory is cut short";
      return false;
    }
    const size_t nameLength = read16(bytes, at + 28);
    const size_t extraLength = read16(bytes, at + 30);
    const size_t commentLength = read16(bytes, at + 32);
    // At most 46 + 3 * 65,535 bytes: no overflow even with a 32-bit size_t.
    const size_t length = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (bytes.size() - at < length) {
      error = "damaged zip archive: the central directory is cut short";
      return false;
    }
    if (bytes.substr(at + kCentralHeaderSize, nameLength) == name) {
      entry.flags = read16(bytes, at + 8);
      entry.method = read16(bytes, at + 10);
      entry.crc = read32(bytes, at + 16);
      entry.compressedSize = read32(bytes, at + 20);
      entry.size = read32(bytes, at + 24);
      entry.localOffset = read32(bytes, at + 42);
      found = true;
      return true;
    }
    at += length;
  }
  return true;
}

// Where the entry's data starts, past its local header, and checks that it lies in the archive.
bool findData(std::string_view archive, const TEntry& entry, const std::string& name, std::string_view& data,
              std::string& error) {
  const uint64_t header = entry.localOffset;
  if (header + kLocalHeaderSize > archive.size() || read32(archive, entry.localOffset) != kLocalHeader) {
    error = "damaged zip archive: the local header of " + name + " is missing";
    return false;
  }
  // The local header's own name and extra lengths, which may differ from the central directory's.
  const uint64_t start =
      header + kLocalHeaderSize + read16(archive, entry.localOffset + 26) + read16(archive, entry.localOffset + 28);
  if (start + entry.compressedSize > archive.size()) {
    error = "cut short: the data of " + name + " runs past the end of the zip archive";
    return false;
  }
  data = archive.substr(static_cast<size_t>(start), entry.compressedSize);
  return true;
}

// Ends an inflate stream however the reading ends.
class TInflater {
 public:
  TInflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
  ~TInflater() {
    if (ready) inflateEnd(&stream);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  z_stream stream{};
  bool ready = false;
};

// Raw deflate data into out, which must come to exactly size bytes; inflating stops one step past
// that size.
bool inflateData(std::string_view data, uint32_t size, const std::string& name, std::string& out, std::string& error) {
  TInflater inflater;
  if (!inflater.ready) {
    error = "out of memory while inflating " + name;
    return false;
  }
  z_stream& stream = inflater.stream;
  // A member's compressed size is a 32-bit field, and zlib's counts are at least 32 bits.
  stream.next_in = reinterpret_cast<const Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  for (;;) {
    // One byte past the recorded size shows that the member holds more than it says.
    const uint64_t wanted = uint64_t{size} + 1 - out.size();
    const size_t step = static_cast<size_t>(wanted < kInflateStep ? wanted : kInflateStep);
    const size_t before = out.size();
    out.resize(before + step);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    stream.avail_out = static_cast<uInt>(step);
    const int status = inflate(&stream, Z_NO_FLUSH);
    out.resize(before + step - stream.avail_out);
    if (out.size() > size) {
      error = "damaged zip archive: " + name + " inflates past its recorded size of " + std::to_string(size) + " bytes";
      return false;
    }
    if (status == Z_STREAM_END) break;
    if (status == Z_OK) continue;
    if (status == Z_BUF_ERROR) {
      error = "cut short: the deflate data of " + name + " ends early";
    } else if (status == Z_MEM_ERROR) {
      error = "out of memory while inflating " + name;
    } else {
      error = "damaged zip archive: the deflate data of " + name + " does not inflate (" +
              (stream.msg != nullptr ? stream.msg : "unknown error") + ")";
    }
    return false;
  }
  if (out.size() != size) {
    error = "damaged zip archive: " + name + " inflates to " + std::to_string(out.size()) + " bytes, not the " +
            std::to_string(size) + " recorded";
    return false;
  }
  return true;
}

bool readMember(std::string_view archive, const std::string& name, size_t limit, std::string& out, std::string& error) {
  TDirectory directory;
  if (!readDirectory(archive, directory, error)) return false;
  TEntry entry;
  bool found = false;
  if (!findEntry(directory, name, entry, found, error)) return false;
  if (!found) {
    error = "the zip archive has no member " + name;
    return false;
  }
  if (entry.flags & kEncrypted) {
    error = name + " is encrypted";
    return false;
  }
  if (entry.method != kStored && entry.method != kDeflated) {
    error = name + " is compressed by method " + std::to_string(entry.method) + ", not stored or deflate";
    return false;
  }
  if (entry.size == kZip64Marker || entry.compressedSize == kZip64Marker || entry.localOffset == kZip64Marker) {
    error = name + " is a ZIP64 member, which is not read";
    return false;
  }
  if (entry.size > limit) {
    error = name + " inflates to " + std::to_string(entry.size) + " bytes, past the limit of " + std::to_string(limit);
    return false;
  }
  std::string_view data;
  if (!findData(archive, entry, name, data, error)) return false;
  if (entry.method == kStored) {
    if (data.size() != entry.size) {
      error = "damaged zip archive: " + name + " is stored with two different sizes";
      return false;
    }
    out.assign(data);
  } else if (!inflateData(data, entry.size, name, out, error)) {
    return false;
  }
  const uLong crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.data()), out.size());
  if (crc != entry.crc) {
    error = "damaged zip archive: " + name + " fails its CRC-32 check";
    return false;
  }
  return true;
}

}  // namespace

bool zipMember(std::string_view archive, std::string_view name, size_t limit, std::string& out, std::string& error) {
  out.clear();
  error.clear();
  if (readMember(archive, std::string(name), limit, out, error)) return true;
  out.clear();
  return false;
}

bool zipHas(std::string_view archive, std::string_view name) {
  TDirectory directory;
  TEntry entry;
  bool found = false;
  std::string error;
  return readDirectory(archive, directory, error) && findEntry(directory, name, entry, found, error) && found;
}
