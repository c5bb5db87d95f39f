// The cleanup registry of output_cleanup.h on Windows: the listed names are UTF-8 and go
// through the UTF-16 calls.
#include "tools/flightcap/output_cleanup.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "tools/flightcap/native_path.h"

namespace cleanup {
namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::string> stagingFiles;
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

void addCreatedFolder(const std::string& path) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    r.createdFolders.push_back(path);
}

void keepCreatedFolders() {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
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
