// The cleanup registry of output_cleanup.h on Windows: the listed names are UTF-8 and go
// through the UTF-16 calls.
#include "tools/flightcap/files/output_cleanup.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "tools/flightcap/files/native_path.h"

namespace cleanup {
namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::string> stagingFiles;
    std::vector<std::string> writtenFiles;
    std::vector<std::string> createdFolders;
};

// Never destroyed: the exit handler and the signal thread may use it while statics go.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

void removeListed(Registry& r) {
    for (const std::string& path : r.stagingFiles) {
        DeleteFileW(nativePath(path).c_str());
    }
    r.stagingFiles.clear();
    for (const std::string& path : r.writtenFiles) {
        DeleteFileW(nativePath(path).c_str());
    }
    r.writtenFiles.clear();
    // RemoveDirectoryW takes only an empty folder, so nothing anyone else put there goes.
    for (auto folder = r.createdFolders.rbegin(); folder != r.createdFolders.rend(); ++folder) {
        RemoveDirectoryW(nativePath(*folder).c_str());
    }
    r.createdFolders.clear();
}

}  // namespace

void dropStagingFile(const std::string& path) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    const auto found = std::find(r.stagingFiles.begin(), r.stagingFiles.end(), path);
    if (found != r.stagingFiles.end()) {
        r.stagingFiles.erase(found);
    }
}

int createStagingFile(const std::string& path, const std::function<int()>& create) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    r.stagingFiles.push_back(path);
    const int result = create();
    if (result < 0) {
        const int code = errno;
        r.stagingFiles.pop_back();
        errno = code;
    }
    return result;
}

// MoveFileExW in place of rename: it replaces a file already there in one step, and returns only
// once the move is on the disk. Its error stays the thread's last error.
int placeStagingFile(const std::string& staging, const std::string& target, bool newName) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    if (!MoveFileExW(nativePath(staging).c_str(), nativePath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return -1;
    }
    const auto found = std::find(r.stagingFiles.begin(), r.stagingFiles.end(), staging);
    if (found != r.stagingFiles.end()) {
        r.stagingFiles.erase(found);
    }
    if (newName) {
        r.writtenFiles.push_back(target);
    }
    return 0;
}

void addCreatedFolder(const std::string& path) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    r.createdFolders.push_back(path);
}

void keepOutputs() {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    r.writtenFiles.clear();
    r.createdFolders.clear();
}

void removeAllAndHold() {
    Registry& r = registry();
    r.lock.lock();  // never released: the process is ending
    removeListed(r);
}

void removeAll() {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    removeListed(r);
}

}  // namespace cleanup
