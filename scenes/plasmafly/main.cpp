// The plasmafly program: its scene, the flight engine and the platform this build links.
#include "engine/run_scene.h"
#include "platform/host_platform.h"
#include "scenes/plasmafly/plasmafly_scene.h"

int main() {
    return runScene<PlasmaflyScene>(hostPlatform("plasmafly"));
}
