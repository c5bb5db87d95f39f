// preparedFolder (output_folder.h) on Windows: the folders made with CreateDirectoryW.
#include "tools/flightcap/files/output_folder.h"

#include <windows.h>

#include <vector>

#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/messages/windows/wide_text.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& folder, const std::string& reason) {
    throw UsageError(shownPath(folder) + ": cannot create the output folder (" + reason + ")");
}

// The second code comes when a parent is missing too, so the climb continues on either.
bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// Climbs to an existing ancestor, then creates downwards; the returned reference is the caller's
// own argument, which must outlive it.
const fs::path& preparedFolder(const fs::path& folder) {
    if (folder.empty()) {
        throw UsageError("an empty name is not an output folder");
    }
    // The missing folders, innermost first, down to the first one that exists.
    std::vector<fs::path> absent;
    fs::path at = folder;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    while ((attributes = GetFileAttributesW(at.c_str())) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (!missing(error)) {
            fail(folder, systemMessage(error));
        }
        absent.push_back(at);
        const fs::path parent =
            at.has_filename() ? at.parent_path() : at.parent_path().parent_path();
        // A bare name such as out has an empty parent, a root is its own; attributes stays
        // invalid, skipping the folder check.
        if (parent.empty() || parent == at) {
            break;
        }
        at = parent;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        fail(folder, "not a folder");
    }
    // CreateDirectoryW makes one level, so outer ones come first; a folder that appeared meanwhile
    // is accepted but not listed for cleanup.
    for (auto level = absent.rbegin(); level != absent.rend(); ++level) {
        if (CreateDirectoryW(level->c_str(), nullptr)) {
            cleanup::addCreatedFolder(utf8Of(level->native()));
        } else if (const DWORD error = GetLastError();
                   error != ERROR_ALREADY_EXISTS || !fs::is_directory(*level)) {
            fail(folder, systemMessage(error));
        }
    }
    return folder;
}
