// The cleanup registry's calls on Windows: its UTF-8 names go through the UTF-16 calls.
#include "tools/flightcap/files/cleanup_calls.h"

#include <windows.h>

#include "tools/flightcap/files/native_path.h"

namespace cleanup::calls {

void removeFile(const std::string& path) {
    DeleteFileW(nativePath(path).c_str());
}

void removeEmptyFolder(const std::string& path) {
    RemoveDirectoryW(nativePath(path).c_str());
}

// MoveFileExW in place of rename: it replaces a file already there in one step, and returns only
// once the move is on the disk. Its error stays the thread's last error.
int renameOver(const std::string& from, const std::string& to) {
    return MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : -1;
}

}  // namespace cleanup::calls
