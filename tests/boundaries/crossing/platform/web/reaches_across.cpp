// A platform's own files and the interface, then another platform's.
#include "platform/platform.h"
#include "platform/web/web_platform.h"

#include "platform/sdl/dac_colour.h"

// The desktops' shared files are not the browser's.
#include "platform/desktop/pass_clock.h"
