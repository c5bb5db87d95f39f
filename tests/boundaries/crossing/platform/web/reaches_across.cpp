// A platform's own files and the interface, then another platform's, and the desktop
// platforms' shared files, which the browser's is not.
#include "platform/platform.h"
#include "platform/web/web_platform.h"

#include "platform/desktop/command_line.h"
#include "platform/sdl/dac_colour.h"
