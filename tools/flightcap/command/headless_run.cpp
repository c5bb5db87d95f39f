/*
 * Turns --input or --frames into a source of one step per pass, then flies the scene on it into
 * the caller's sinks.
 */
#include "tools/flightcap/command/headless_run.h"

#include <utility>

#include "tools/flightcap/command/written_outputs.h"
#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/flight/progress_line.h"
#include "tools/flightcap/input/input_script.h"

FlightInput flightInputOf(const Options& options) {
    if (options.input) {
        // The source outlives this function, so it shares ownership of the steps. It indexes them
        // unchecked: pass must stay below passes.
        auto steps = std::make_shared<std::vector<InputStep>>(
            flightOfScript(readInputScript(*options.input)));
        const auto passes = static_cast<uint32_t>(steps->size());
        return {[steps](uint32_t pass) { return (*steps)[pass]; }, passes};
    }
    // Set whenever --input is not, which checkFlight has made sure of.
    const uint32_t passes = *options.frames;
    return {[passes](uint32_t pass) { return stillFlightStep(pass, passes); }, passes};
}

void flyAndKeep(const SceneEntry& scene, FlightInput input,
                const std::vector<std::unique_ptr<FrameSink>>& sinks, const Options& options) {
    // Borrowed pointers: `sinks` must outlive the flight.
    std::vector<FrameSink*> targets;
    for (const auto& sink : sinks) {
        targets.push_back(sink.get());
    }
    ProgressLine progress(input.passes);
    runFlight(scene, std::move(input.source), targets,
              [&](uint32_t pass) { progress.update(pass); });
    progress.done(writtenOutputs(options, input.passes));
    cleanup::keepOutputs();
}
