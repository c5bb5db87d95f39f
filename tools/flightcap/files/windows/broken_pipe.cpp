// broken_pipe.h on Windows, which has no SIGPIPE: a write into a pipe whose reader has gone
// fails with an error, and the run ends through the ordinary failure path (exit status 2).
#include "tools/flightcap/files/broken_pipe.h"

void takeBrokenPipesAsErrors() {}

void noteFailedWrite(int) {}

void endByBrokenPipeIfOne() {}
