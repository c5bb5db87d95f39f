// A folder held by one run at a time, across processes, for as long as the lock lives: runs
// that put files into one folder at once each put theirs there whole, one after the other.
// POSIX systems lock the folder itself (flock); Windows, which locks no folder, a named mutex
// of the folder's full path (windows/folder_lock.cpp). Throws UsageError where it cannot.
#pragma once

#include <filesystem>

class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
#ifdef _WIN32
    void* handle_ = nullptr;  // the mutex
#else
    int descriptor_ = -1;  // the folder
#endif
};
