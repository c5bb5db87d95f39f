/*
 * Opens the folder and takes an exclusive flock through that descriptor, waiting while another run
 * holds it.
 */
#include "tools/flightcap/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/usage_error.h"

FolderLock::FolderLock(const std::filesystem::path& folder)
    : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    int result = descriptor_ < 0 ? -1 : 0;
    while (result == 0 && ::flock(descriptor_, LOCK_EX) != 0) {
        // A signal that interrupts the wait gives EINTR, and the loop asks again; any other error
        // ends it.
        result = errno == EINTR ? 0 : -1;
    }
    if (result != 0) {
        // Saved first, as close may change errno. The destructor does not run after a throwing
        // constructor, so the descriptor is closed here.
        const int code = errno;
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        throw RunFailure(failedCall("lock", folder, code));
    }
}

FolderLock::~FolderLock() {
    ::close(descriptor_);  // closing releases the lock
}
