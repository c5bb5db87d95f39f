/*
 * Keeps two flags between its calls: whether the caller ignored SIGPIPE, and whether a write met
 * EPIPE; the ending at the close of a failed run needs both.
 */
#include "tools/flightcap/files/broken_pipe.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

std::atomic<bool> callerIgnoresBrokenPipes{false};
std::atomic<bool> brokenPipeMet{false};

}  // namespace

void takeBrokenPipesAsErrors() {
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &before);
    callerIgnoresBrokenPipes = before.sa_handler == SIG_IGN;
}

void noteFailedWrite(int code) {
    if (code == EPIPE) {
        brokenPipeMet = true;
    }
}

void endByBrokenPipeIfOne() {
    if (!brokenPipeMet || callerIgnoresBrokenPipes) {
        return;
    }
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGPIPE);
    // While blocked, a raised SIGPIPE would only stay pending and the process would run on to
    // _exit, so it is unblocked first.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(SIGPIPE);
    _exit(128 + SIGPIPE);
}
