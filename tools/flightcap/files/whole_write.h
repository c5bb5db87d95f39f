// One write of a whole buffer into a descriptor, as the staged files and the video's byte
// stream need it: a write cut short or interrupted by a signal (EINTR) goes on where it stopped.
#pragma once

#include <cstddef>

// Writes `size` bytes; `done` counts those written. Returns 0, or the errno of the write that
// failed (EIO for a write that took nothing).
int writeWhole(int descriptor, const void* bytes, size_t size, size_t& done);
