// Zip archives made in memory for the readers' tests and fuzz harnesses, so that no binary fixture
// is kept: members stored or deflated, and the few ways of damaging one that the tests need.
#pragma once

#ifndef ZLIB_CONST
#define ZLIB_CONST
#endif
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TBuiltMember {
  std::string name;
  std::string data;        // what the member holds once read
  bool deflated = true;    // else stored
  int method = -1;         // the method written; -1 for the one the data is in
  uint16_t flags = 0;      // bit 0 marks the member encrypted
  uint32_t crcFlip = 0;    // bits flipped in the recorded CRC-32
  int64_t sizeShown = -1;  // the inflated size recorded; -1 for the true one
};

inline void putLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Raw deflate (no zlib header), as zip members hold it.
inline std::string rawDeflate(std::string_view data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// An archive of the members in order, with the comment after its end record.
inline std::string buildZip(const std::vector<TBuiltMember>& members, std::string_view comment = "") {
  std::string archive;
  std::string directory;
  for (const TBuiltMember& member : members) {
    const std::string body = member.deflated ? rawDeflate(member.data) : member.data;
    const uint32_t method = member.method >= 0 ? member.method : (member.deflated ? 8 : 0);
    const uint32_t crc =
        crc32(0, reinterpret_cast<const Bytef*>(member.data.data()), static_cast<uInt>(member.data.size())) ^
        member.crcFlip;
    const uint32_t size =
        member.sizeShown >= 0 ? static_cast<uint32_t>(member.sizeShown) : static_cast<uint32_t>(member.data.size());
    const uint32_t offset = static_cast<uint32_t>(archive.size());
    // The fields a local header and a central directory entry share, from the flags on.
    std::string common;
    putLittleEndian(common, member.flags, 2);
    putLittleEndian(common, method, 2);
    putLittleEndian(common, 0x5A21, 4);  // a time and date in 2025
    putLittleEndian(common, crc, 4);
    putLittleEndian(common, static_cast<uint32_t>(body.size()), 4);
    putLittleEndian(common, size, 4);
    putLittleEndian(common, static_cast<uint32_t>(member.name.size()), 2);
    putLittleEndian(common, 0, 2);  // extra field length

    putLittleEndian(archive, 0x04034b50, 4);
    putLittleEndian(archive, 20, 2);  // version needed
    archive += common + member.name + body;

    putLittleEndian(directory, 0x02014b50, 4);
    putLittleEndian(directory, 20, 2);  // made by
    putLittleEndian(directory, 20, 2);  // version needed
    directory += common;
    putLittleEndian(directory, 0, 2);  // comment length
    putLittleEndian(directory, 0, 2);  // disk
    putLittleEndian(directory, 0, 2);  // internal attributes
    putLittleEndian(directory, 0, 4);  // external attributes
    putLittleEndian(directory, offset, 4);
    directory += member.name;
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
  archive += directory;
  putLittleEndian(archive, 0x06054b50, 4);
  putLittleEndian(archive, 0, 4);  // this disk and the directory's
  putLittleEndian(archive, static_cast<uint32_t>(members.size()), 2);
  putLittleEndian(archive, static_cast<uint32_t>(members.size()), 2);
  putLittleEndian(archive, static_cast<uint32_t>(directory.size()), 4);
  putLittleEndian(archive, directoryOffset, 4);
  putLittleEndian(archive, static_cast<uint32_t>(comment.size()), 2);
  archive += comment;
  return archive;
}
