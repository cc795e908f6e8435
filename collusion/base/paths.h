// Paths as this program builds and compares them: "\" on Windows, where the system was made, "/"
// elsewhere. The only place that knows which platform it runs on.
#pragma once

#include <string>

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// directory, the platform's separator, name; always one separator added, as the files expect.
std::string joinPath(const std::string& directory, const std::string& name);

// The part of a file name before its last dot; the whole name without one.
std::string nameBeforeLastDot(const std::string& fileName);

// A path with "~number" put before the last extension of its file name: dir/essay~2.txt.
std::string numberedPath(const std::string& path, int number);

// The text under which two paths are the same file: Windows ignores case and takes both
// separators; elsewhere a path is its bytes.
std::string pathKey(const std::string& path);
