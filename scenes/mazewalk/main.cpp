// The mazewalk program: its scene, the flight engine and the platform this build links.
#include "engine/run_scene.h"
#include "platform/host_platform.h"
#include "scenes/mazewalk/mazewalk_scene.h"

int main() {
    return runScene<MazewalkScene>(hostPlatform("mazewalk"));
}
