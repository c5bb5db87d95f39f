/*
 * Plain POSIX calls for the cleanup registry; the removals drop their results, while the rename
 * hands its own back with errno.
 */
#include "tools/flightcap/files/cleanup_calls.h"

#include <unistd.h>

#include <cstdio>

namespace cleanup::calls {

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

void removeEmptyFolder(const std::string& path) {
    ::rmdir(path.c_str());
}

int renameOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}

}  // namespace cleanup::calls
