// The terminal going away during --record (SIGHUP on POSIX systems): the flight ends at the next
// pass, as a close request ends it, and once the script is committed the process ends by that
// signal, as its caller expects. Windows sends no such signal (windows/hang_up.cpp): there,
// nothing is ever noticed.
#pragma once

// Call before the flight starts.
void noticeHangUps();
// Safe to call from any thread once a pass.
bool hangUpNoticed();
// Where a hang-up was noticed, ends the process by it; otherwise returns.
void endByHangUpIfNoticed();
