// Members of a zip archive held in memory, read through its central directory and inflated with zlib.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The named member of the zip archive held in archive, inflated into out. Names compare byte for
// byte; when two entries bear the name, the first in the central directory is read. The member's
// recorded CRC-32 and size must match what it holds. Its recorded size is checked against limit
// before anything is inflated, and inflating stops one byte past the recorded size, so that no more
// than limit + 1 bytes are ever held whatever the archive claims.
//
// False, with out empty and a short English reason in error, when the archive has no end record
// (not a zip archive, or one cut short), spans several files, is a ZIP64 archive, has a central
// directory or member data outside its bytes, has no member of that name, or the member is
// encrypted, compressed by a method other than stored (0) or deflate (8), larger than limit,
// damaged (deflate data that does not inflate, a size or CRC-32 that does not match) or cut short.
bool zipMember(std::string_view archive, std::string_view name, size_t limit, std::string& out, std::string& error);

// Whether the archive's central directory lists a member of that name; false too for bytes that
// are not a readable zip archive. Nothing is inflated: this recognises a format by its members.
bool zipHas(std::string_view archive, std::string_view name);
