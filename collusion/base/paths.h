// Paths as this program builds and compares them: "\" on Windows, where the system was made, "/"
// elsewhere. The only place that knows which platform it runs on.
#pragma once

#include <string>
#include <string_view>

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

// The text under which two paths are the same file. On Windows the rule of windowsNameForm, with
// the letters of every alphabet compared without case as the system does (the bytes are names in
// the ANSI code page, as the narrow calls this program makes take them); elsewhere a path is its
// bytes.
[[nodiscard]] std::string pathKey(const std::string& path);

// The part of Windows' name rule that does not depend on case, on a path in UTF-16: "/" and "\"
// become "\", and the dots and blanks that end a component are dropped ("b." and "b " name "b");
// a component of dots and blanks alone ("." and "..") stays as it is.
std::u16string windowsNameForm(std::u16string_view path);

// True when the file name of path (the part after the last "/" or "\") is one that Windows takes
// for a device, whatever the folder: NUL, CON, AUX, PRN, COM1 to COM9, LPT1 to LPT9 in any case,
// alone or followed by blanks, an extension or a colon ("nul.txt", "out\Con ", "LPT1:").
bool isWindowsDeviceName(std::string_view path);

#ifdef _WIN32
// The UTF-16 name the system's narrow calls see for path (converted from the ANSI code page), so
// that calls made on the wide form reach the same file.
std::wstring systemWideName(const std::string& path);
#endif
