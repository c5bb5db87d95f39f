// The page's pass clock with injected refresh times: at every refresh the program draws passes
// until the clock says wait, and the canvas then shows the newest pass due.
import assert from "node:assert/strict";
import { test } from "node:test";

import { PassClock, parsePassRate } from "../../platform/web/host/pass_clock.js";

// Runs the page's loop at the given refresh times (ms); returns the pass on the canvas after
// each refresh, or null before any was shown.
function flyAtRefreshes(rate, refreshes) {
    const clock = new PassClock(rate);
    let shown = null;
    return refreshes.map((time) => {
        for (let action; (action = clock.frameDrawn(time)) !== "wait";) {
            if (action === "show") {
                shown = clock.pass - 1;
            }
        }
        return shown;
    });
}

const grid = (hertz, count, origin = 1234.5) =>
    Array.from({ length: count }, (_, n) => origin + (n * 1000) / hertz);

test("every refresh shows the newest pass due, at 30, 60, 120 and 144 Hz", () => {
    for (const hertz of [30, 60, 120, 144]) {
        const refreshes = grid(hertz, 5 * hertz + 1);
        const shown = flyAtRefreshes(70, refreshes);
        shown.forEach((pass, n) => {
            // Refresh n comes n / hertz s after the first: passes due by then, 70 a second.
            assert.equal(pass, Math.floor((n * 70) / hertz), `${hertz} Hz, refresh ${n}`);
        });
        assert.equal(shown.at(-1), 350, `${hertz} Hz: 70 passes a second`);
    }
});

test("at 60 Hz every sixth refresh moves on by two passes", () => {
    assert.deepEqual(flyAtRefreshes(70, grid(60, 14)),
        [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15]);
});

test("a stall restarts the clock: no burst of passes after it", () => {
    // 60 Hz, then nothing for a second (a hidden page), then 60 Hz again.
    const before = grid(60, 61, 0);
    const after = grid(60, 61, 2000);
    const shown = flyAtRefreshes(70, [...before, ...after]);
    assert.equal(shown[60], 70);
    // The first refresh after the stall shows the next pass, and the clock counts from there.
    after.forEach((_, n) => assert.equal(shown[61 + n], 71 + Math.floor((n * 70) / 60),
        `refresh ${n} after the stall`));
});

test("a refresh late by less than the stall limit is caught up", () => {
    // A 45 ms gap at 60 Hz (two refreshes dropped): the passes due meanwhile are drawn, and the
    // newest is shown.
    const refreshes = [0, 1000 / 60, 2000 / 60, 2000 / 60 + 45, 2000 / 60 + 45 + 1000 / 60];
    assert.deepEqual(flyAtRefreshes(70, refreshes), [0, 1, 2, 5, 6]);
});

test("the rate comes from the address: a whole number 1..1000 or display", () => {
    const cases = [
        [null, { passesPerSecond: 70, followsDisplay: false }],
        ["", { passesPerSecond: 70, followsDisplay: false }],
        ["70", { passesPerSecond: 70, followsDisplay: false }],
        ["1", { passesPerSecond: 1, followsDisplay: false }],
        ["1000", { passesPerSecond: 1000, followsDisplay: false }],
        ["display", { passesPerSecond: 0, followsDisplay: true }],
        ["0", null], ["1001", null], ["-5", null], ["60.5", null], [" 70", null], ["70hz", null],
        ["Display", null], ["1e2", null],
    ];
    for (const [text, rate] of cases) {
        assert.deepEqual(parsePassRate(text), rate, `rate=${text}`);
    }
});
