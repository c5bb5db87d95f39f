// An output folder, created with its parents if missing, before any file in it is opened. The
// folders created are listed for removal, so a run that fails leaves none of them behind.
#pragma once

#include <filesystem>

// Returns `folder`; throws UsageError when it cannot be created or is not a folder.
const std::filesystem::path& preparedFolder(const std::filesystem::path& folder);
