// The page's pass clock and its ?rate= against the tables of cases that the desktop's clock and
// FLIGHT_PASS_RATE read too.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { PassClock, parsePassRate } from "../../platform/web/host/pass_clock.js";

const readTable = (name) =>
    JSON.parse(readFileSync(new URL(`../fixtures/${name}`, import.meta.url)));
const clockTable = readTable("pass_clock.json");
const rateTable = readTable("pass_rate.json");

const microsPerSecond = 1_000_000;
const ceilDiv = (numerator, denominator) => Math.ceil(numerator / denominator);

// The clock takes requestAnimationFrame's milliseconds; the table counts microseconds.
const drawnAt = (clock, micros) => clock.frameDrawn(micros / 1000);

function checkSteps({ rate, steps }) {
    const clock = new PassClock(rate);
    for (const [time, action, until] of steps) {
        assert.equal(drawnAt(clock, time), action, `at ${time}`);
        if (action === "wait") {
            assert.equal(clock.dueAt(clock.pass), until, `due after the wait at ${time}`);
        }
    }
}

// The page's loop: at each refresh, passes are drawn until the clock says wait, and the canvas
// shows the newest pass shown.
function checkRefreshes({ rate, refreshes, shown, newestDue }) {
    const times = [];
    const expected = [];
    let run = 0;
    for (const refresh of refreshes) {
        if (typeof refresh === "number") {
            times.push(refresh);
            continue;
        }
        for (let n = 0; n < refresh.count; ++n) {
            times.push(refresh.from + Math.floor((n * microsPerSecond) / refresh.hertz));
            if (newestDue) {
                expected.push(newestDue[run] +
                    Math.floor(((times.at(-1) - refresh.from) * rate) / microsPerSecond));
            }
        }
        ++run;
    }
    const clock = new PassClock(rate);
    let onCanvas = -1;
    const read = times.map((time) => {
        for (let action; (action = drawnAt(clock, time)) !== "wait";) {
            if (action === "show") {
                onCanvas = clock.pass - 1;
            }
        }
        return onCanvas;
    });
    assert.deepEqual(read, shown ?? expected);
}

function checkLate({ rate, lateBy, passes, shownEvery, waitCheckEvery = 0 }) {
    const clock = new PassClock(rate);
    for (let pass = 0; pass < passes; ++pass) {
        const at = pass === 0 ? 0 : ceilDiv(pass * microsPerSecond, rate) + lateBy;
        const action = drawnAt(clock, at);
        if ((action === "show") !== (pass % shownEvery === 0)) {
            assert.fail(`pass ${pass}: ${action}`);
        }
        if (waitCheckEvery !== 0 && pass % waitCheckEvery === 0) {
            assert.equal(drawnAt(clock, at + 1), "wait", `pass ${pass}`);
            assert.equal(clock.dueAt(clock.pass), ceilDiv((pass + 1) * microsPerSecond, rate),
                `pass ${pass}`);
        }
    }
}

// The desktop's way, with the clock's own due time for a wait's sleep: drawing takes its time, a
// wait sleeps until the pass is due, a show hands the frame over at once.
function checkDrawing(testCase) {
    const { rate, start, drawing, slow = {}, until } = testCase;
    const clock = new PassClock(rate);
    const shows = [];
    let now = start;
    for (let pass = 0; now < until; ++pass) {
        now += slow[pass] ?? drawing;
        let action;
        while ((action = drawnAt(clock, now)) === "wait") {
            assert.ok(clock.dueAt(clock.pass) > now);
            now = clock.dueAt(clock.pass);
        }
        if (action === "show") {
            shows.push({ time: now, pass });
        }
        assert.equal(clock.pass, pass + 1);
    }
    assert.equal(shows.length, testCase.shows);
    for (const { passes: [first, last], from } of testCase.onTime ?? []) {
        const offTime = shows.filter(({ time, pass }) => pass >= first && pass <= last &&
            time !== from + ceilDiv((pass - first) * microsPerSecond, rate));
        assert.deepEqual(offTime, [], `passes shown off their time in ${first}..${last}`);
    }
    if (testCase.maxPassesBetweenShows !== undefined) {
        shows.slice(1).forEach((shown, index) => assert.ok(
            shown.pass - shows[index].pass <= testCase.maxPassesBetweenShows, `show ${index + 1}`));
    }
}

test("the clock's table has cases", () => assert.ok(clockTable.cases.length > 0));

for (const testCase of clockTable.cases) {
    test(testCase.name, () => {
        if (testCase.steps) {
            checkSteps(testCase);
        } else if (testCase.refreshes) {
            checkRefreshes(testCase);
        } else if (testCase.lateBy !== undefined) {
            checkLate(testCase);
        } else if (testCase.drawing !== undefined) {
            checkDrawing(testCase);
        } else {
            assert.fail("a case of no kind");
        }
    });
}

test("the rate comes from the address as FLIGHT_PASS_RATE's does", () => {
    assert.ok(rateTable.cases.length > 0);
    const rateOf = (rate) => rate === null ? null : rate === "display"
        ? { passesPerSecond: 0, followsDisplay: true }
        : { passesPerSecond: rate, followsDisplay: false };
    for (const [value, rate] of rateTable.cases) {
        assert.deepEqual(parsePassRate(value), rateOf(rate), `rate=${value}`);
    }
});
