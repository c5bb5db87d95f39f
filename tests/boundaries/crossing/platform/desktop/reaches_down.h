// What the desktops share knows neither desktop.
#include "platform/desktop/frame_scaler.h"
#include "platform/windows/windows_platform.h"
