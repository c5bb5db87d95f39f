// The program's icon for its window: size x size pixels of R, G, B, A bytes, row after row.
// The build makes it from the program's menu icon (packaging/); a build without icons (and the
// flight recorder) has none, and the window keeps the window manager's own.
#pragma once

#include <cstdint>

struct WindowIcon {
    int size = 0;
    const uint8_t* rgba = nullptr;  // nothing: no icon
};

WindowIcon programWindowIcon();
