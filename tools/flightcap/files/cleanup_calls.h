// The calls of the cleanup registry (output_cleanup.h) that differ by system, one file for each:
// cleanup_calls.cpp (POSIX) and windows/cleanup_calls.cpp. Paths are UTF-8 on every system.
#pragma once

#include <string>

namespace cleanup::calls {

// Removes a file. A removal that fails is not reported: the run is already failing.
void removeFile(const std::string& path);
// Removes a folder only while it is empty, so nothing anyone else put there goes.
void removeEmptyFolder(const std::string& path);
// Renames `from` to `to`, replacing a file there in one step: 0, or -1 with the system's error
// kept where the system keeps it (errno; on Windows, GetLastError).
int renameOver(const std::string& from, const std::string& to);

}  // namespace cleanup::calls
