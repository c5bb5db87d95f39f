// A system's own file of a room: what the room itself may include, a system's folder below too.
#include "tools/flightcap/messages/windows/wide_text.h"
#include "tools/flightcap/pictures/picture.h"
#include "tools/flightcap/video/video_format.h"
