// A room's own files and a room below it, then one room above it.
#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/messages/usage_error.h"

#include "tools/flightcap/pictures/picture.h"
