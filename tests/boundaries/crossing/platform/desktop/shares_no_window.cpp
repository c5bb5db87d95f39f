// The desktop platforms' shared files include none of a platform's.
#include "platform/desktop/pass_rate.h"
#include "platform/sdl/sdl_platform.h"
