// What a run takes away when it stops short: the staging files it has open and the output folders
// it created. A failed run, a run ended by a signal and a platform that ends the process from
// inside a call all leave the disk as it was, bar the files already complete.
//
// Thread-safe: picture writers stage files on worker threads.
#pragma once

#include <functional>
#include <string>

namespace cleanup {

// Makes a staging file by `create` (a descriptor or 0 on success, -1 with errno set on failure)
// and lists it to go unless it is taken off again (renamed into place or removed), in one step
// that the cleanup of a signal cannot come between. Returns what `create` returned.
int createStagingFile(const std::string& path, const std::function<int(const char*)>& create);
void dropStagingFile(const std::string& path);

// A folder this run created; removed, where still empty, unless the run succeeds.
void addCreatedFolder(const std::string& path);
// The run succeeded: the folders it created stay.
void keepCreatedFolders();

// Removes every staging file still listed, then every created folder still empty, newest first.
// Ends with the registry held, so no file can be staged or put in place while the process ends.
void removeAllAndHold();
// The same, for a run that goes on (a failed run returning its status from main).
void removeAll();

}  // namespace cleanup
