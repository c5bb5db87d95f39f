// A headless run of --frames or --input, as every system's flightcap makes it: the input it
// flies on, and the flight into the outputs it writes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scripted/scripted_platform.h"
#include "tools/flightcap/command/options.h"
#include "tools/flightcap/flight/flight.h"

struct FlightInput {
    ScriptedPlatform::InputSource source;
    uint32_t passes = 0;
};

// The steps of the --input script, or --frames passes of the still flight. Throws UsageError
// for a script that cannot be read or taken.
FlightInput flightInputOf(const Options& options);

// Flies `scene` into `sinks` under the progress line, whose last line says what the run wrote,
// then keeps the outputs: from here a failure no longer takes them away.
void flyAndKeep(const SceneEntry& scene, FlightInput input,
                const std::vector<std::unique_ptr<FrameSink>>& sinks, const Options& options);
