// Only what a platform may include: its own files, the interface and the desktops' shared ones.
#include <SDL.h>

#include "platform/desktop/command_line.h"
#include "platform/desktop/pass_clock.h"
#include "platform/host_platform.h"
#include "platform/sdl/sdl_platform.h"
