// The page's gamepad stick rule against the table of cases that the desktop's game controller
// rule reads too.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { GamepadInput, stickParts, wholeCounts } from "../../platform/web/host/gamepad_input.js";

const table = JSON.parse(readFileSync(new URL("../fixtures/stick_motion.json", import.meta.url)));

// The Gamepad API's reading of an axis that SDL reports as `axis`.
const travel = (axis) => axis / 32767;

const padAt = (axes) => ({ connected: true, axes, buttons: [] });

test("one reading's parts", () => {
    assert.ok(table.parts.length > 0);
    for (const [axis, parts] of table.parts) {
        assert.equal(stickParts(travel(axis)), parts, `axis ${axis}`);
    }
});

for (const { name, parts, counts } of table.counting) {
    test(`counting: ${name}`, () => {
        let remainder = 0;
        const taken = parts.map((part) => {
            const [whole, rest] = wholeCounts(remainder + part);
            remainder = rest;
            return whole;
        });
        assert.deepEqual(taken, counts);
    });
}

for (const { name, sticks, motion } of table.passes) {
    test(`passes: ${name}`, () => {
        let axes = [];
        const input = new GamepadInput(() => [padAt(axes)]);
        const read = sticks.map(([x, y]) => {
            axes = [travel(x), travel(y)];
            const { horizontal, vertical } = input.read();
            return [horizontal, vertical];
        });
        assert.deepEqual(read, motion);
    });
}

test("a pad without axes moves nothing", () => {
    assert.deepEqual(new GamepadInput(() => [padAt([])]).read(),
        { horizontal: 0, vertical: 0, buttons: 0, escape: false });
});
