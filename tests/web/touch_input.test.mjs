// A finger dragged on the picture counts one per CSS pixel, and a fraction of a pixel waits for
// the next reading, as the mouse's do: each reading takes the whole pixels (towards zero) of the
// motion since the last reading plus the fraction that reading left.
import assert from "node:assert/strict";
import { test } from "node:test";

import { MotionCounter } from "../../platform/web/host/flight_input.js";
import { TouchInput } from "../../platform/web/host/touch_input.js";

const noButtons = { querySelectorAll: () => [] };
const canvas = {};

test("fractions of a pixel carry over to the next reading", () => {
    const motion = new MotionCounter();
    const touch = new TouchInput(canvas, noButtons, motion, () => {});
    const finger = (clientX, clientY) => ({ pointerId: 1, clientX, clientY,
        preventDefault() {} });
    touch.fingerDown(canvas, finger(100.25, 50));
    // Each step: the finger's moves, then the reading [h, v] the pass takes.
    const steps = [
        [[[100.75, 50.25]], [0, 0]],                    // moved 0.5, 0.25
        [[[101.5, 49]], [1, -1]],                       // 1.25, -1 in all
        [[[101.75, 48.5]], [0, 0]],                     // 0.25 left, and 0.25, -0.5
        [[[102, 48.5], [102.25, 48.5], [102.5, 48.5]], [1, 0]],  // 0.5 left, and 0.75
        [[[101.75, 48.5]], [0, 0]],                     // 0.25 left, and -0.75
        [[[101.25, 47.75]], [-1, -1]],                  // -0.5, -0.5 left, and -0.5, -0.75
        [[[98.25, 51.5]], [-3, 3]],                     // 0, -0.25 left, and -3, 3.75
    ];
    steps.forEach(([moves, reading], index) => {
        for (const [x, y] of moves) {
            touch.fingerMoved(finger(x, y));
        }
        // -0 and 0 are the same count.
        assert.deepEqual(motion.take().map((count) => count + 0), reading, `step ${index}`);
    });
});
