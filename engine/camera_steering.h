// The end-of-frame update of the camera: move along the heading by speed, then turn and tilt by
// the mouse motion, then change speed by the buttons. No time base, no friction, no limit.
#pragma once

#include "engine/camera.h"
#include "platform/platform.h"

// `heading` is the pair the frame was just drawn with: this pass's turn acts on the next pass.
// Makes exactly one readMouseMotion call, then exactly one readMouseButtons call.
void steerCamera(Camera& camera, HeadingPair heading, Platform& platform);
