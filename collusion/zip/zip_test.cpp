// Members read back from zip archives made in the test, and damaged archives refused with a reason.
#include "zip/zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zip_builder.h"

namespace {

constexpr size_t kMegabyte = 1024 * 1024;

// The archive with bytes written over it at offset.
std::string patched(std::string archive, size_t offset, uint32_t value, int bytes) {
  // The archive comes in by value, so the caller's copy stays intact and calls can be nested to
  // change two fields. The length never changes, and offset + bytes must lie inside the archive,
  // since std::copy checks nothing.
  std::string field;
  putLittleEndian(field, value, bytes);
  std::copy(field.begin(), field.end(), archive.begin() + static_cast<std::ptrdiff_t>(offset));
  return archive;
}

// Offsets in an archive without a comment, as buildZip lays it out.
size_t endRecord(const std::string& archive) { return archive.size() - 22; }
size_t firstDirectoryEntry(const std::string& archive) {
  // Byte 16 of the end record holds the directory's offset, which is also where the first entry's
  // header begins.
  const size_t at = endRecord(archive) + 16;
  uint32_t offset = 0;
  // Goes from the highest byte down because the field is little-endian: bytes 2C 01 00 00 give
  // 0x012C, which is 300.
  for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<unsigned char>(archive[at + i]);
  return offset;
}

// Text that deflates well but not to nothing, over several inflate steps.
std::string essay(size_t bytes) {
  std::string text;
  // The number changes from one sentence to the next (0, 919, 838, ...) and takes 1,000 different
  // values before it repeats, so the text is not one short phrase over and over.
  for (size_t i = 0; text.size() < bytes; ++i) text += "Rivers carried trade " + std::to_string(i * 7919 % 1000) + ". ";
  // The loop stops at or past the wanted size, so the last sentence is cut to make the length
  // exact.
  text.resize(bytes);
  return text;
}

TEST(ZipMember, ReadsStoredAndDeflatedMembersBack) {
  // The large member is 307,200 bytes, so inflating it in steps of 65,536 takes at least five
  // calls. The empty deflated one still asks zlib for one byte, as size + 1 is wanted. The
  // explicit length 12 keeps the text after the NUL, where a plain literal would end.
  const std::vector<TBuiltMember> members = {
      {.name = "mimetype", .data = "application/vnd.oasis.opendocument.text", .deflated = false},
      {.name = "content.xml", .data = "<office:document-content/>"},
      {.name = "empty stored", .data = "", .deflated = false},
      {.name = "empty deflated", .data = ""},
      {.name = "dossier/r\xC3\xA9sum\xC3\xA9.txt", .data = std::string("nul \0 inside", 12)},
      {.name = "large", .data = essay(300 * 1024)},
      {.name = "large stored", .data = essay(70 * 1024), .deflated = false},
  };
  // 0xFFFF is the longest comment its 16-bit length field can record, and puts the end record at
  // the very last position that the backward search tries.
  const std::string comments[] = {"", "a comment", std::string(0xFFFF, 'c'),
                                  // The end record's signature inside the comment is not the end record.
                                  "PK\x05\x06 and more"};
  for (const std::string& comment : comments) {
    // Cut to 20 characters so that a failure does not print 65,535 of them.
    SCOPED_TRACE(comment.substr(0, 20));
    const std::string archive = buildZip(members, comment);
    for (const TBuiltMember& member : members) {
      SCOPED_TRACE(member.name);
      // Filled beforehand, so that a reader that appended to out instead of replacing it would
      // fail the comparison.
      std::string out = "left over";
      std::string error;
      // The limit is exactly the member's size, 0 for the empty ones, so each member also passes
      // at its own boundary.
      EXPECT_TRUE(zipMember(archive, member.name, member.data.size(), out, error)) << error;
      EXPECT_EQ(out, member.data);
      EXPECT_EQ(error, "");
      EXPECT_TRUE(zipHas(archive, member.name));
    }
  }
}

TEST(ZipMember, NamesCompareByteForByte) {
  // The first and third entries share a name but not their data, so the text that comes back tells
  // which one was read.
  const std::string archive = buildZip({{.name = "word/document.xml", .data = "first"},
                                        {.name = "Word/Document.xml", .data = "other case"},
                                        {.name = "word/document.xml", .data = "a second entry"}});
  std::string out;
  std::string error;
  ASSERT_TRUE(zipMember(archive, "word/document.xml", 100, out, error)) << error;
  EXPECT_EQ(out, "first");
  ASSERT_TRUE(zipMember(archive, "Word/Document.xml", 100, out, error)) << error;
  EXPECT_EQ(out, "other case");
  // Near misses: one byte short, one blank too many, the other slash, a leading slash, another
  // case and no name at all. Each would match if names were normalised or compared by prefix.
  for (const char* name : {"word/document.xm", "word/document.xml ", "word\\document.xml", "/word/document.xml",
                           "WORD/DOCUMENT.XML", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(zipHas(archive, name));
    EXPECT_FALSE(zipMember(archive, name, 100, out, error));
    EXPECT_EQ(error, "the zip archive has no member " + std::string(name));
  }
}

TEST(ZipMember, EveryCutOfAnArchiveIsRefused) {
  const std::string archive =
      buildZip({{.name = "a", .data = essay(2000)}, {.name = "b", .data = "stored", .deflated = false}});
  // Stops one short of the full size, since the whole archive would be read. There is no comment,
  // so even the longest cut leaves 21 of the end record's 22 bytes.
  for (size_t length = 0; length < archive.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string cut = archive.substr(0, length);
    std::string out;
    std::string error;
    EXPECT_FALSE(zipMember(cut, "a", kMegabyte, out, error));
    // Many cuts still hold all the data of b, but members are reached only through the end record
    // and the directory, so they are refused as well.
    EXPECT_FALSE(zipMember(cut, "b", kMegabyte, out, error));
    EXPECT_NE(error, "");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(zipHas(cut, "a"));
  }
}

namespace {

// An archive zipMember refuses member of, and the reason it gives.
struct TRefusal {
  // A label for the trace, not a name in the archive; that one is member.
  const char* name;
  std::string archive;
  const char* member;
  size_t limit;
  // Compared whole, so a case refused for another reason than the one it is meant to show fails.
  std::string error;
};

void expectRefused(const std::vector<TRefusal>& cases) {
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be emptied by the refusal, even where inflating had already written to it.
    std::string out = "left over";
    std::string error;
    EXPECT_FALSE(zipMember(c.archive, c.member, c.limit, out, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(out, "");
  }
}

}  // namespace

TEST(ZipMember, DamagedArchivesAreRefusedWithAReason) {
  const std::string two = buildZip({{.name = "a", .data = essay(5000)}, {.name = "b", .data = "bee", .deflated = false}});
  // The cases add field offsets to this to damage the entry of a: 20 compressed size, 24 size, 28
  // name length, 42 local header offset.
  const size_t directory = firstDirectoryEntry(two);
  // The order of the reader's checks shapes these cases. Both entry counts are patched together,
  // as unequal ones would be reported as a split archive. With three entries claimed, c is looked
  // up because a would be found before the missing third entry is reached. Offsets and sizes use
  // 0xFFFFFFF0 or 0xFFFFFF00, since 0xFFFFFFFF would be taken for the ZIP64 marker. The locator
  // case inserts 4 + 16 = 20 bytes right before the end record, where the reader looks for it.
  expectRefused({
      {"nothing", "", "a", kMegabyte, "not a zip archive: no end record"},
      {"plain text", "Rivers carried trade long before roads.\n", "a", kMegabyte, "not a zip archive: no end record"},
      {"cut in the central directory", two.substr(0, directory + 10), "a", kMegabyte,
       "cut short: the zip archive has no end record"},
      {"cut in the end record", two.substr(0, two.size() - 1), "a", kMegabyte,
       "cut short: the zip archive has no end record"},
      {"a comment longer than what is left", patched(two, endRecord(two) + 20, 5, 2), "a", kMegabyte,
       "cut short: the zip archive has no end record"},
      {"an empty archive", buildZip({}), "a", kMegabyte, "the zip archive has no member a"},
      {"a missing member", two, "c", kMegabyte, "the zip archive has no member c"},
      {"the directory past the end", patched(two, endRecord(two) + 16, 0xFFFFFF00, 4), "a", kMegabyte,
       "damaged zip archive: the central directory lies outside the archive"},
      {"more entries than the directory holds",
       patched(patched(two, endRecord(two) + 8, 3, 2), endRecord(two) + 10, 3, 2), "c", kMegabyte,
       "damaged zip archive: the central directory is cut short"},
      {"an entry's name longer than the directory", patched(two, directory + 28, 0xFFFF, 2), "a", kMegabyte,
       "damaged zip archive: the central directory is cut short"},
      {"no local header there", patched(two, directory + 42, 7, 4), "a", kMegabyte,
       "damaged zip archive: the local header of a is missing"},
      {"a local header offset past the end", patched(two, directory + 42, 0xFFFFFFF0, 4), "a", kMegabyte,
       "damaged zip archive: the local header of a is missing"},
      {"a local name running past the end", patched(two, 26, 0xFFFF, 2), "a", kMegabyte,
       "cut short: the data of a runs past the end of the zip archive"},
      {"a compressed size past the end", patched(two, directory + 20, 0xFFFFFFF0, 4), "a", kMegabyte,
       "cut short: the data of a runs past the end of the zip archive"},
      {"split across files", patched(two, endRecord(two) + 4, 1, 2), "a", kMegabyte,
       "a zip archive split across several files"},
      {"ZIP64 entry count", patched(patched(two, endRecord(two) + 8, 0xFFFF, 2), endRecord(two) + 10, 0xFFFF, 2), "a",
       kMegabyte, "a ZIP64 archive, which is not read"},
      {"ZIP64 locator",
       two.substr(0, endRecord(two)) + "PK\x06\x07" + std::string(16, '\0') + two.substr(endRecord(two)), "a",
       kMegabyte, "a ZIP64 archive, which is not read"},
      {"a ZIP64 member", patched(two, directory + 24, 0xFFFFFFFF, 4), "a", kMegabyte,
       "a is a ZIP64 member, which is not read"},
  });
}

TEST(ZipMember, DamagedMembersAreRefusedWithAReason) {
  const std::string text = essay(5000);
  // 2,097,152 bytes, twice the limit used below, which deflate to very little.
  const std::string zeros(2 * kMegabyte, '\0');
  // The bare deflate stream, so that a case below can store half of it as a member's data.
  const std::string deflated = rawDeflate(text);
  // Giving deflated = false with method 8 stores the data as it is under a deflate label. The
  // member that shows 1000 bytes passes the limit, then the first step asks for 1,001 and getting
  // them refuses it. The one that shows 5001 ends at 5,000, and the size is compared before the
  // CRC-32. In 0xFF the low three bits are all set: a final block of type 3, which deflate does
  // not define.
  expectRefused({
      {"encrypted", buildZip({{.name = "a", .data = text, .flags = 1}}), "a", kMegabyte, "a is encrypted"},
      {"bzip2", buildZip({{.name = "a", .data = text, .deflated = false, .method = 12}}), "a", kMegabyte,
       "a is compressed by method 12, not stored or deflate"},
      {"a stored CRC-32 mismatch", buildZip({{.name = "a", .data = text, .deflated = false, .crcFlip = 1}}), "a",
       kMegabyte, "damaged zip archive: a fails its CRC-32 check"},
      {"a deflated CRC-32 mismatch", buildZip({{.name = "a", .data = text, .crcFlip = 0x80000000}}), "a", kMegabyte,
       "damaged zip archive: a fails its CRC-32 check"},
      {"a bomb that says so", buildZip({{.name = "a", .data = zeros}}), "a", kMegabyte,
       "a inflates to 2097152 bytes, past the limit of 1048576"},
      {"a bomb that lies about its size", buildZip({{.name = "a", .data = zeros, .sizeShown = 1000}}), "a", kMegabyte,
       "damaged zip archive: a inflates past its recorded size of 1000 bytes"},
      {"fewer bytes than recorded", buildZip({{.name = "a", .data = text, .sizeShown = 5001}}), "a", kMegabyte,
       "damaged zip archive: a inflates to 5000 bytes, not the 5001 recorded"},
      {"stored with two sizes", buildZip({{.name = "a", .data = text, .deflated = false, .sizeShown = 10}}), "a",
       kMegabyte, "damaged zip archive: a is stored with two different sizes"},
      {"deflate data that does not inflate",
       buildZip({{.name = "a", .data = "\xFF\xFF\xFF\xFF", .deflated = false, .method = 8}}), "a", kMegabyte,
       "damaged zip archive: the deflate data of a does not inflate (invalid block type)"},
      {"deflate data cut short",
       buildZip({{.name = "a",
                  .data = deflated.substr(0, deflated.size() / 2),
                  .deflated = false,
                  .method = 8,
                  .sizeShown = 5000}}),
       "a", kMegabyte, "cut short: the deflate data of a ends early"},
  });
}

TEST(ZipMember, TheLimitIsInclusive) {
  // The member is exactly 1,048,576 bytes: a limit of the same number lets it through, and one
  // byte less refuses it on its recorded size, before inflating.
  const std::string archive = buildZip({{.name = "a", .data = std::string(kMegabyte, 'x')}});
  std::string out;
  std::string error;
  EXPECT_TRUE(zipMember(archive, "a", kMegabyte, out, error)) << error;
  EXPECT_EQ(out.size(), kMegabyte);
  EXPECT_FALSE(zipMember(archive, "a", kMegabyte - 1, out, error));
  EXPECT_EQ(error, "a inflates to 1048576 bytes, past the limit of 1048575");
  // Whether it is there is told without inflating it.
  EXPECT_TRUE(zipHas(archive, "a"));
}

}  // namespace
