// hang_up.h on Windows, which has no SIGHUP: a console that closes ends the process at once,
// and the recorder's exit handler saves the passes flown so far.
#include "tools/flightcap/files/hang_up.h"

void noticeHangUps() {}

bool hangUpNoticed() {
    return false;
}

void endByHangUpIfNoticed() {}
