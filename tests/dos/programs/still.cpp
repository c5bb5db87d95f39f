// STILL.COM: reads the mouse driver's motion counts once and discards them, so that the next
// program's first reading holds only the motion made after this one.
#include "platform/dos/dos_services.h"

int main() {
    dos::readMouseMotionCounters();
    return 0;
}
