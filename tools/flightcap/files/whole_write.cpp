/*
 * Loops over write(2), keeping done current so that a failed call still reports its progress.
 */
#include "tools/flightcap/files/whole_write.h"

#include <unistd.h>

#include <cerrno>

int writeWhole(int descriptor, const void* bytes, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t wrote =
            ::write(descriptor, static_cast<const char*>(bytes) + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // Zero sets no errno and could repeat forever, so it ends as EIO.
        if (wrote <= 0) {
            return wrote < 0 ? errno : EIO;
        }
        done += static_cast<size_t>(wrote);
    }
    return 0;
}
