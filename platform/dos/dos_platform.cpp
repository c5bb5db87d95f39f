// The display and input services of a real DOS program: every operation is the machine's own
// service, called directly.
#include "platform/dos/dos_platform.h"

#include "platform/dos/dos_services.h"
#include "platform/host_platform.h"

void DosPlatform::setGraphicsMode() {
    dos::setVideoMode(0x13);
}

void DosPlatform::setTextMode() {
    dos::setVideoMode(0x03);
}

void DosPlatform::setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    dos::writeDacEntry(index, red, green, blue);
}

uint8_t* DosPlatform::frameBuffer() {
    return dos::linearPointer(dos::displayMemoryAddress);
}

MouseMotion DosPlatform::readMouseMotion() {
    const dos::MouseCounts counts = dos::readMouseMotionCounters();
    return {static_cast<int16_t>(counts.horizontal), static_cast<int16_t>(counts.vertical)};
}

uint16_t DosPlatform::readMouseButtons() {
    return dos::readMouseButtonMask();
}

uint8_t DosPlatform::readScanCode() {
    return dos::readKeyboardData();
}

// The keys typed during the flight, the Esc that ended it included, would otherwise reach the
// DOS prompt (COMMAND.COM echoes Esc as a backslash and a new line). While Esc is still held its
// repeats go on filling the buffer, so the buffer is emptied once the port shows another byte
// (the release, as a rule).
void DosPlatform::exitProgram(uint8_t status) {
    while (dos::readKeyboardData() == escPressCode) {
    }
    while (dos::keyWaiting()) {
        dos::takeKey();
    }
    dos::terminate(status);
}

// The name is for windowed platforms; DOS has no window to title.
Platform& hostPlatform(const char*) {
    static DosPlatform platform;
    return platform;
}
