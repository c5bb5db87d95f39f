#include "tools/flightcap/files/output_cleanup.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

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
        ::unlink(path.c_str());
    }
    r.stagingFiles.clear();
    for (const std::string& path : r.writtenFiles) {
        ::unlink(path.c_str());
    }
    r.writtenFiles.clear();
    // rmdir takes only an empty folder, so nothing anyone else put there goes.
    for (auto folder = r.createdFolders.rbegin(); folder != r.createdFolders.rend(); ++folder) {
        ::rmdir(folder->c_str());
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
    const int result = ::rename(staging.c_str(), target.c_str());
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
