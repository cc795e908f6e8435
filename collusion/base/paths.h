// Paths as this program builds and compares them: "\" on Windows, where the system was made, "/"
// elsewhere. The separator is the one thing about the platform known outside its system files.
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

// How this program's paths, held as bytes, name files on Windows: in UTF-8, or in the ANSI code
// page for a configuration written in it (as every Windows program once read a file). Elsewhere
// a path is its bytes whatever the setting. A run sets it once, from its configuration, before it
// names a file; UTF-8 until then.
enum class TNameEncoding { utf8, ansi };
[[nodiscard]] TNameEncoding nameEncoding();

// Sets the name encoding for its own lifetime and puts back the previous one.
class TScopedNameEncoding {
 public:
  explicit TScopedNameEncoding(TNameEncoding encoding);
  ~TScopedNameEncoding();
  TScopedNameEncoding(const TScopedNameEncoding&) = delete;
  TScopedNameEncoding& operator=(const TScopedNameEncoding&) = delete;

 private:
  TNameEncoding previous;
};

// text of a file that is not UTF-8 (a catalogue an editor saved in the ANSI code page) in the
// encoding of the names it is written beside: converted from the ANSI code page to UTF-8 on Windows
// under UTF-8 names, as it is otherwise.
[[nodiscard]] std::string ansiInNameEncoding(const std::string& text);

// A path in UTF-8, for a library that takes its names so (SQLite): converted from the ANSI code
// page on Windows under ANSI names, as it is otherwise.
[[nodiscard]] std::string utf8Name(const std::string& path);

// The text under which two paths are the same file. On Windows the rule of windowsNameForm, with
// the letters of every alphabet compared without case as the system does; elsewhere a path is its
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

// path without the separators that end it ("out/" and "out\" name "out"), so that the system
// finds the folder (Windows refuses "out\" to a status query); a root ("/", "\", "C:\") stays as
// it is. Both separators are taken on every platform, as configurations write either.
[[nodiscard]] std::string withoutTrailingSeparators(std::string path);

// An output folder as a configuration gives it, in the separators of this platform: on POSIX the
// "\" that ends it, which can only be Windows' separator there ("reports\", as Windows users write
// a folder), reads "/"; elsewhere, and anywhere else in it, as it is.
[[nodiscard]] std::string configuredFolder(std::string folder);
