// What a path names on disk, as the program's readers and checks ask.
#pragma once

#include <string>

// True when the file system reports a status for the path (file or directory).
bool pathExists(const std::string& path);
// True when the path names a directory, also written with the separator that ends it ("out\").
bool isDirectory(const std::string& path);
// True when the path names a regular file (not a folder, FIFO or device, which could block a reader).
bool isRegularFile(const std::string& path);
