// Flying without a mouse in Chromium: the cases of the key steering table (tests/fixtures), sent
// as real key events between the passes of one flight, give the readings the table expects, the
// keys' scan codes still reach the program, and the canvas shows the recorder's frames for the
// readings the page took.
//
// Needs SITE_DIR, FLIGHTCAP and KEY_STEERING_TABLE in the environment; run_e2e.sh sets them.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";

import { launchFirefox } from "./browser.mjs";
import { firstDifference, recordFlight } from "./flightcap_files.mjs";
import { firstFrameShown, openPage, readCanvas } from "./page_driver.mjs";
import { browser, server, serveSiteInChromium } from "./served_site.mjs";

const siteDir = process.env.SITE_DIR;
const flightcap = process.env.FLIGHTCAP;
const tablePath = process.env.KEY_STEERING_TABLE;

before(() => assert.ok(siteDir && flightcap && tablePath,
    "SITE_DIR, FLIGHTCAP and KEY_STEERING_TABLE must be set"));
serveSiteInChromium(siteDir);

// Firefox is started by its own case, so that one that cannot be driven fails only that case.
let firefoxBrowser;
after(() => firefoxBrowser?.close());

// The table's keys as KeyboardEvent.code, and their set-1 make codes.
const keys = {
    left: ["ArrowLeft", 75], right: ["ArrowRight", 77], up: ["ArrowUp", 72],
    down: ["ArrowDown", 80], a: ["KeyA", 30], s: ["KeyS", 31], d: ["KeyD", 32],
};
const mouseButtons = [[1, "left"], [2, "right"], [4, "middle"]];

// Plays one pass's events and the other devices' input on the page; returns the keyboard byte
// the pass must read, undefined where the events leave it as it was, or null where it depends
// on the browser (whether a release of a key not pressed is sent at all).
async function play(page, events, others, state) {
    let lastByte;
    for (const event of events.split(" ").filter(Boolean)) {
        if (event === "blur") {
            await page.evaluate(() => window.dispatchEvent(new Event("blur")));
            continue;
        }
        const [code, makeCode] = keys[event.slice(1)];
        if (event[0] === "+") {
            await page.keyboard.down(code);
            state.down.add(code);
            lastByte = makeCode;
        } else {
            lastByte = state.down.has(code) ? makeCode + 128 : null;
            await page.keyboard.up(code);
            state.down.delete(code);
        }
    }
    const [horizontal, vertical, buttons] = others;
    if (horizontal || vertical) {
        await page.evaluate(([h, v]) => window.flightTest.addMotion(h, v), [horizontal, vertical]);
    }
    for (const [bit, button] of mouseButtons) {
        if ((buttons & bit) && !(state.buttons & bit)) {
            await page.mouse.down({ button });
        } else if (!(buttons & bit) && (state.buttons & bit)) {
            await page.mouse.up({ button });
        }
    }
    state.buttons = buttons;
    return lastByte;
}

const browsers = [
    ["Chromium", async () => browser],
    ["Firefox", async () => (firefoxBrowser ??= await launchFirefox())],
];
for (const [name, browserOf] of browsers) {
    test(`${name}: the key steering table, key by key, flies as the recorder does`, async () => {
        const table = JSON.parse(readFileSync(tablePath, "utf8"));
        const { page, errors } = await openPage(await browserOf(), server, "checkerfly",
            "?test&rate=display");
        try {
            await firstFrameShown(page);
            // The pointer captured, for the mouse buttons of the cases that add them.
            const box = await page.locator("#screen").boundingBox();
            await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
            await page.waitForFunction(() => document.pointerLockElement?.id === "screen");

            const state = { down: new Set(), buttons: 0 };
            const shown = [await readCanvas(page)];
            const expected = [];  // [case, pass, reading, keyboard byte or undefined]
            const pass = async (what, events, reading, others = [0, 0, 0]) => {
                expected.push([what, reading, await play(page, events, others, state)]);
                await page.evaluate(() => window.flightTest.advance(1));
                shown.push(await readCanvas(page));
            };
            for (const testCase of table.cases) {
                for (const [index, [events, reading, others]] of testCase.passes.entries()) {
                    await pass(`${testCase.name}, pass ${index}`, events, reading, others);
                }
                // Every key let go: the next case starts at rest, as the table's cases do.
                const letGo = [...state.down].map((code) =>
                    Object.entries(keys).find(([, [c]]) => c === code)[0]);
                await pass(`rest after ${testCase.name}`, letGo.map((key) => `-${key}`).join(" "),
                    [0, 0, 0]);
            }
            await page.keyboard.down("Escape");
            await page.evaluate(() => window.flightTest.advance(1));
            const end = await page.evaluate(() => ({
                state: window.flightTest.state,
                readings: window.flightTest.readings,
            }));
            await page.keyboard.up("Escape");
            assert.equal(end.state, "ended", "holding Esc still ends the program");

            let lastByte = 0;
            expected.forEach(([what, reading, byte], index) => {
                lastByte = byte === undefined ? lastByte : byte;
                const read = end.readings[index];
                assert.deepEqual(read, [...reading, lastByte ?? read[3]], what);
            });
            const recorded = recordFlight(flightcap, "checkerfly", end.readings);
            assert.equal(recorded.length, expected.length + 1);
            shown.forEach((frame, index) => {
                const difference = firstDifference(frame, recorded[index]);
                assert.equal(difference, null, `frame ${index}: ${difference}`);
            });
            assert.deepEqual(errors, []);
        } finally {
            await page.close();
        }
    });
}
