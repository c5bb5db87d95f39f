// The checkerfly program: its scene, the flight engine and the platform this build links.
#include "engine/run_scene.h"
#include "platform/host_platform.h"
#include "scenes/checkerfly/checkerfly_scene.h"

int main() {
    return runScene<CheckerflyScene>(hostPlatform("checkerfly"));
}
