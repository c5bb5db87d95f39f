// Only what a platform may include.
#include <SDL.h>

#include "platform/desktop/command_line.h"
#include "platform/host_platform.h"
#include "platform/sdl/sdl_platform.h"
