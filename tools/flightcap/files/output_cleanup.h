// What a run takes away when it stops short: the staging files it has open, the files it put
// under names that were free and the output folders it created. A failed run, a run ended by a
// signal and a platform that ends the process from inside a call all leave the disk as it was
// (bar the files they replaced), so a failed run cannot be taken for a short good one.
//
// Thread-safe: picture writers stage files on worker threads.
#pragma once

#include <functional>
#include <string>

namespace cleanup {

// A staging file is to go unless it is taken off again (renamed into place or removed).
void dropStagingFile(const std::string& path);
// Lists `path` and runs `create` (which makes the file, returning -1 with errno set where it
// cannot) in one hold of the registry, so a signal's removal comes either before the name is
// listed, and then nothing is created, or after the file exists. Where `create` fails, the name
// is taken off again.
int createStagingFile(const std::string& path, const std::function<int()>& create);

// Renames a listed staging file to `target` in one hold of the registry, so a signal finds the
// file under one name or the other, listed. Where `newName` (the target was free), the file is
// listed as this run's, removed unless the run succeeds. Returns rename's result (on Windows,
// 0 or -1 from MoveFileExW, its error in GetLastError).
int placeStagingFile(const std::string& staging, const std::string& target, bool newName);
// A folder this run created; removed, where still empty, unless the run succeeds.
void addCreatedFolder(const std::string& path);
// The run succeeded: the files it wrote and the folders it created stay.
void keepOutputs();

// Removes every staging file still listed, then every created folder still empty, newest first.
// Ends with the registry held, so no file can be staged or put in place while the process ends.
void removeAllAndHold();
// The same, for a run that goes on (a failed run returning its status from main).
void removeAll();

}  // namespace cleanup
