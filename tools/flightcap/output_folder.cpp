/*
 * Makes an output folder with any missing parents, or throws UsageError; the result is the
 * caller's own path by reference, so that path must outlive it.
 */
#include "tools/flightcap/output_folder.h"

#include <system_error>

#include "tools/flightcap/usage_error.h"

const std::filesystem::path& preparedFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        throw UsageError(folder.string() + ": cannot create the output folder" +
                         (error ? " (" + error.message() + ")" : std::string()));
    }
    return folder;
}
