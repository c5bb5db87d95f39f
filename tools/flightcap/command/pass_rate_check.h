// The window's pass rate (FLIGHT_PASS_RATE), checked as the recorder's own input before any
// window opens. Built into the executables that open a window, which link the desktop platform.
#pragma once

// Throws UsageError, worded as the desktop programs word it, for a rate they would refuse.
void requirePassRate();
