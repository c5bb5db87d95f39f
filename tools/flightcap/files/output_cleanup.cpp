// The cleanup registry of every system; only its removals and renames are each system's own
// (cleanup_calls.h).
#include "tools/flightcap/files/output_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "tools/flightcap/files/cleanup_calls.h"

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
        calls::removeFile(path);
    }
    r.stagingFiles.clear();
    for (const std::string& path : r.writtenFiles) {
        calls::removeFile(path);
    }
    r.writtenFiles.clear();
    // Only an empty folder goes, so nothing anyone else put there goes with it.
    for (auto folder = r.createdFolders.rbegin(); folder != r.createdFolders.rend(); ++folder) {
        calls::removeEmptyFolder(*folder);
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

int placeStagingFile(const std::string& staging, const std::string& target, bool newName) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    const int result = calls::renameOver(staging, target);
    if (result == 0) {
        const auto found = std::find(r.stagingFiles.begin(), r.stagingFiles.end(), staging);
        if (found != r.stagingFiles.end()) {
            r.stagingFiles.erase(found);
        }
        if (newName) {
            r.writtenFiles.push_back(target);
        }
    }
    return result;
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
