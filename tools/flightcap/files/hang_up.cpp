/*
 * The handler only sets a flag for the flight to poll; the process ends by the signal later,
 * outside the handler.
 */
#include "tools/flightcap/files/hang_up.h"

#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t hangUpReceived = 0;

void noteHangUp(int) {
    hangUpReceived = 1;
}

}  // namespace

void noticeHangUps() {
    struct sigaction action = {};
    action.sa_handler = noteHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

bool hangUpNoticed() {
    return hangUpReceived != 0;
}

void endByHangUpIfNoticed() {
    if (hangUpReceived == 0) {
        return;
    }
    // With the handler still in place, raise would only set the flag again.
    std::signal(SIGHUP, SIG_DFL);
    std::raise(SIGHUP);
    _exit(128 + SIGHUP);
}
