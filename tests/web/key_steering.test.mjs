// The page's key steering rule against its table of cases, which the desktop platforms' rule
// reads too.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { HeldKeys, KeySteering, withKeys } from "../../platform/web/host/key_steering.js";

const table = JSON.parse(readFileSync(new URL("../fixtures/key_steering.json", import.meta.url)));

// The table's names for the keys, as the rule names them.
const keyNames = {
    left: "left", right: "right", up: "up", down: "down",
    a: "leftButton", s: "middleButton", d: "rightButton",
};

// One pass's events ("+key", "-key", "blur"), given to the keys as the page does.
function apply(keys, events) {
    for (const event of events.split(" ").filter(Boolean)) {
        if (event === "blur") {
            keys.releaseAll();
            continue;
        }
        const key = keyNames[event.slice(1)];
        assert.ok(key && "+-".includes(event[0]), `an event of the table: ${event}`);
        event[0] === "+" ? keys.press(key) : keys.release(key);
    }
}

test("the table has cases", () => assert.ok(table.cases.length > 0));

for (const testCase of table.cases) {
    test(testCase.name, () => {
        const keys = new HeldKeys();
        const steering = new KeySteering();
        const read = testCase.passes.map(([events, , others = [0, 0, 0]]) => {
            apply(keys, events);
            const [horizontal, vertical, buttons] = others;
            const all = withKeys({ horizontal, vertical, buttons }, steering.pass(keys.take()));
            return [all.horizontal, all.vertical, all.buttons];
        });
        assert.deepEqual(read, testCase.passes.map(([, reading]) => reading));
    });
}
