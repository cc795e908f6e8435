// The UTF-16 names Windows' wide calls take, and back: only the Windows files of the program call
// these (they are defined for Windows alone).
#pragma once

#include <string>

// The UTF-16 name of path in the name encoding (nameEncoding), which reaches every name a folder
// can hold.
std::wstring systemWideName(const std::string& path);
// A name the system gave in UTF-16, in the name encoding. exact: empty unless the encoding spells
// it, so that it reaches the same file; otherwise what it cannot spell reads "?" (never a best fit:
// "L" for "Ł" could name another file).
std::string nameFromSystem(const wchar_t* name, bool exact);
