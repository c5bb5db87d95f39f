/*
 * Walks up from the wanted folder to the nearest level that exists, then creates the missing ones
 * from the outside in.
 */
#include "tools/flightcap/files/output_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/usage_error.h"

namespace fs = std::filesystem;

const fs::path& preparedFolder(const fs::path& folder) {
    if (folder.empty()) {
        throw UsageError("an empty name is not an output folder");
    }
    // The missing folders, innermost first, down to the first one that exists.
    std::vector<fs::path> missing;
    struct stat found = {};
    fs::path at = folder;
    while (::stat(at.c_str(), &found) != 0) {
        if (errno != ENOENT) {
            throw UsageError(failedCall("create the output folder", folder, errno));
        }
        missing.push_back(at);
        // A trailing slash leaves an empty file name: the parent of "a/b/" is "a/b", the same
        // folder, so two steps are needed to reach "a".
        const fs::path parent =
            at.has_filename() ? at.parent_path() : at.parent_path().parent_path();
        if (parent.empty() || parent == at) {
            break;
        }
        at = parent;
    }
    // Where the walk ran out of parents, the last missing entry is still `at` and `found`
    // describes nothing; otherwise `found` is what stopped the walk.
    if (missing.empty() || missing.back() != at) {
        if (!S_ISDIR(found.st_mode)) {
            throw UsageError(failedCall("create the output folder", folder, ENOTDIR));
        }
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        // Another run may make the same level meanwhile: EEXIST passes where a folder stands, and
        // that folder is not listed as this run's.
        if (::mkdir(level->c_str(), 0777) == 0) {
            cleanup::addCreatedFolder(level->native());
        } else if (errno != EEXIST || !fs::is_directory(*level)) {
            throw UsageError(failedCall("create the output folder", folder, errno));
        }
    }
    return folder;
}
