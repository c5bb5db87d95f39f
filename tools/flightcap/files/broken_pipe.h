// A pipe whose reader has gone (`| head -1`, a FIFO's reader leaving early). Such a write fails
// with EPIPE instead of killing the process on the spot, so the first failed write ends the run
// through the ordinary failure path, which removes what the run made; then the process ends by
// SIGPIPE, as the caller expects of a program in a pipeline. Where the caller ignores SIGPIPE,
// the run ends with the write's error instead, as any failed write (exit status 1).
#pragma once

// Call first in main, before any other thread starts.
void takeBrokenPipesAsErrors();
// A write failed with `code`; thread-safe.
void noteFailedWrite(int code);
// After the cleanup of a failed run: where a write met a pipe without a reader and the caller
// did not ignore SIGPIPE, ends the process by SIGPIPE; otherwise returns.
void endByBrokenPipeIfOne();
