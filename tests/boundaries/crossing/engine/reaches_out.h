// Includes the engine may have, then three it may not.
#pragma once

#include <immintrin.h>
#include <cstdint>

#include "engine/camera.h"
#include "platform/platform.h"

#include <SDL.h>
#include "platform/scripted/scripted_platform.h"
#include "tools/flightcap/flight/flight.h"
