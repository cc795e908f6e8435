// What a path names on disk, through the system's status query.
#include "base/filestatus.h"

#include "base/system.h"

bool isDirectory(const std::string& path) { return !path.empty() && nodeAt(path).kind == TNodeKind::folder; }

bool isRegularFile(const std::string& path) { return !path.empty() && nodeAt(path).kind == TNodeKind::regular; }

bool pathExists(const std::string& path) { return !path.empty() && nodeAt(path).kind != TNodeKind::absent; }
