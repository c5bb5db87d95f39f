// The page's key codes and its Esc against the tables of cases that the desktop's scan codes and
// the recorder's flights read too.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { Readings } from "../../platform/web/sharing/flight_recording.js";
import { flightOfScript } from "../../platform/web/sharing/flight_script.js";
import {
    escPressCode, portAfter, sendingKeys, setOneBytes,
} from "../../platform/web/host/scan_codes.js";

const readTable = (name) =>
    JSON.parse(readFileSync(new URL(`../fixtures/${name}`, import.meta.url)));
const scanCodes = readTable("scan_codes.json");
const esc = readTable("esc.json");

test("every key ends its sequences with the bytes of the table, and no other key sends", () => {
    assert.ok(scanCodes.keys.length > 0);
    for (const [code, , press, release] of scanCodes.keys) {
        assert.deepEqual(setOneBytes(code), { press, release }, code);
    }
    const listed = new Set(scanCodes.keys.map(([code]) => code));
    assert.deepEqual(sendingKeys().filter((code) => !listed.has(code)), []);
});

for (const [name, events, lastByte] of scanCodes.port) {
    test(`the port: ${name}`, () => {
        let port = 0;
        for (const event of events.split(" ").filter(Boolean)) {
            assert.ok("+-".includes(event[0]), event);
            port = portAfter(port, event.slice(1), event[0] === "-");
        }
        assert.equal(port, lastByte);
    });
}

test("Esc's press code, and the key that sends it", () => {
    assert.equal(escPressCode, esc.pressCode);
    assert.equal(setOneBytes(esc.key).press, esc.pressCode);
});

for (const { name, scanCodes: codes, flown } of esc.flights) {
    test(`a script's flight: ${name}`, () => {
        // Each pass's h is its line's number, so that the passes kept show which they are.
        const script = Readings.from(codes.map((scanCode, line) => [line, 0, 0, scanCode]));
        assert.deepEqual(flightOfScript(script, "script").toArray(),
            flown.map((scanCode, line) => [line, 0, 0, scanCode]));
    });
}
