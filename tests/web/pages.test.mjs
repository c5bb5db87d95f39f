// The programs' pages in headless Chromium, served from the built site on 127.0.0.1:
// each page's first frame and a steered flight, read back from the canvas, equal the flight
// recorder's frames for the readings the page handed the program; holding Esc ends it.
//
// Needs SITE_DIR (the web preset's build/web/site) and FLIGHTCAP (the recorder) in the
// environment; run_e2e.sh sets both.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import { firstDifference, recordFlight } from "./flightcap_files.mjs";
import { act, firstFrameShown, openPage as openPageIn, readCanvas } from "./page_driver.mjs";
import { browser, server, serveSiteInChromium } from "./served_site.mjs";
import { siteProgramNames } from "./site_server.mjs";

const siteDir = process.env.SITE_DIR;
const flightcap = process.env.FLIGHTCAP;

// Every program of the site; each ends in text mode but mazewalk, whose scene keeps its last
// frame on the screen.
const programs = (siteDir ? siteProgramNames(siteDir) : [])
    .map((name) => ({ name, textMode: name !== "mazewalk" }));

// Held frame by frame, one pass a refresh, unless the test asks otherwise.
const openPage = (program, query = "?test&rate=display") =>
    openPageIn(browser, server, program, query);

before(() => assert.ok(siteDir && flightcap, "SITE_DIR and FLIGHTCAP must be set"));
serveSiteInChromium(siteDir);

// Every screen pixel of the canvas's 960 x 720 box, from a screenshot decoded by the page: each
// must be the canvas pixel under its centre. Chromium puts the box on whole pixels.
async function screenPixelsNotSharp(page, canvasPixels) {
    const box = await page.locator("#screen").boundingBox();
    const screenshot = (await page.screenshot()).toString("base64");
    return page.evaluate(async ({ screenshot, box, canvasPixels }) => {
        const image = new Image();
        image.src = `data:image/png;base64,${screenshot}`;
        await image.decode();
        const surface = new OffscreenCanvas(image.width, image.height);
        const context = surface.getContext("2d");
        context.drawImage(image, 0, 0);
        const left = Math.round(box.x);
        const top = Math.round(box.y);
        const shown = context.getImageData(left, top, box.width, box.height).data;
        const source = Uint8Array.from(atob(canvasPixels), (c) => c.charCodeAt(0));
        let wrong = 0;
        for (let y = 0; y < box.height; ++y) {
            const row = Math.floor(((y + 0.5) * 200) / box.height);
            for (let x = 0; x < box.width; ++x) {
                const column = Math.floor(((x + 0.5) * 320) / box.width);
                const at = (y * box.width + x) * 4;
                const from = (row * 320 + column) * 4;
                if ([0, 1, 2].some((k) => shown[at + k] !== source[from + k])) {
                    ++wrong;
                }
            }
        }
        return wrong;
    }, { screenshot, box, canvasPixels: canvasPixels.toString("base64") });
}

function assertSameFrame(actual, expected, what) {
    const difference = firstDifference(actual, expected);
    assert.equal(difference, null, `${what}: ${difference}`);
}

// One pass each: what the test does while the program holds after a frame, and the reading
// [h, v, buttons, scanCode] the program must then take in that pass. "pointer" moves the real
// (captured) mouse by that much, "hook" counts motion through the test hook.
const flight = [
    { pointer: [7, -3], reading: [7, -3, 0, 0] },
    { hook: [-20, 5], reading: [-20, 5, 0, 0] },
    { pointer: [3, 4], hook: [1, 1], reading: [4, 5, 0, 0] },
    { pointer: [-6, 2], then: [-4, -9], reading: [-10, -7, 0, 0] },
    { reading: [0, 0, 0, 0] },
    { down: "right", reading: [0, 0, 2, 0] },
    { reading: [0, 0, 2, 0] },
    { up: "right", down: "left", reading: [0, 0, 1, 0] },
    { up: "left", down: "middle", reading: [0, 0, 4, 0] },
    { down: "right", reading: [0, 0, 6, 0] },
    { up: "middle", reading: [0, 0, 2, 0] },
    { up: "right", reading: [0, 0, 0, 0] },
    { keyDown: "KeyA", reading: [0, 0, 1, 30] },  // A holds the left button too
    { keyDown: "KeyA", reading: [0, 0, 1, 30] },  // the key's repeat
    { keyUp: "KeyA", reading: [0, 0, 0, 158] },
    { keyDown: "Escape", keyUp: "Escape", reading: [0, 0, 0, 129] },  // a tap between samples
    { keyDown: "ArrowUp", reading: [0, -1, 0, 72] },  // and an arrow steers
    { keyUp: "ArrowUp", reading: [0, 0, 0, 200] },
    { hook: [0.5, -0.25], reading: [0, 0, 0, 200] },  // fractions wait for the next reading
    { hook: [0.5, -0.75], reading: [1, -1, 0, 200] },
    { hook: [40000, -40000], reading: [-25536, 25536, 0, 200] },  // 16-bit counters wrap
    { hook: [-40000, 40000], reading: [25536, -25536, 0, 200] },
    { pointer: [30, 12], reading: [30, 12, 0, 200] },
    { pointer: [-45, -20], reading: [-45, -20, 0, 200] },
    { reading: [0, 0, 0, 200] },
    { keyDown: "Pause", keyUp: "Pause", reading: [0, 0, 0, 197] },  // E1 1D 45 E1 9D C5, then none
    { keyDown: "Escape", reading: [0, 0, 0, 1] },  // held at the sample: the program ends
];

for (const program of programs) {
    describe(program.name, () => {
        test("shows the recorder's first frame on a 4:3 canvas with sharp pixels", async () => {
            const { page, errors, requests } = await openPage(program.name);
            try {
                await firstFrameShown(page);
                assert.ok(requests.includes(`/${program.name}.simd.wasm`),
                    "a browser with SIMD loads the SIMD module");
                const [expected] = recordFlight(flightcap, program.name, 1);
                const canvasPixels = await readCanvas(page);
                assertSameFrame(canvasPixels, expected, "frame 0");
                assert.equal(await screenPixelsNotSharp(page, canvasPixels), 0,
                    "screen pixels that are not the canvas pixel under their centre");

                const look = await page.evaluate(() => {
                    const canvas = document.getElementById("screen");
                    const box = canvas.getBoundingClientRect();
                    return {
                        size: [canvas.width, canvas.height],
                        shown: [box.width, box.height],
                        rendering: getComputedStyle(canvas).imageRendering,
                        help: document.getElementById("help").textContent.replace(/\s+/g, " "),
                        menuSuppressed: !canvas.dispatchEvent(
                            new MouseEvent("contextmenu", { bubbles: true, cancelable: true })),
                    };
                });
                assert.deepEqual(look.size, [320, 200]);
                assert.deepEqual(look.shown, [960, 720]);
                assert.equal(look.rendering, "pixelated");
                assert.match(look.help, /browser keeps the first Esc/);
                assert.match(look.help, /Press Esc a second time to end the program/);
                assert.ok(look.menuSuppressed, "the canvas's context menu is suppressed");
                assert.deepEqual(errors, []);
            } finally {
                await page.close();
            }
        });

        test("flies as the recorder does for the readings it took, and ends on a held Esc",
            async () => {
                const { page, errors } = await openPage(program.name);
                try {
                    await firstFrameShown(page);
                    const box = await page.locator("#screen").boundingBox();
                    const mouse = {
                        x: Math.round(box.x + box.width / 2),
                        y: Math.round(box.y + box.height / 2),
                    };
                    await page.mouse.click(mouse.x, mouse.y);
                    await page.waitForFunction(() => document.pointerLockElement?.id === "screen");

                    const shown = [await readCanvas(page)];
                    for (const step of flight) {
                        await act(page, step, mouse);
                        await page.evaluate(() => window.flightTest.advance(1));
                        if (step !== flight.at(-1)) {
                            shown.push(await readCanvas(page));
                        }
                    }

                    const end = await page.evaluate(() => ({
                        state: window.flightTest.state,
                        exitStatus: window.flightTest.exitStatus,
                        presented: window.flightTest.presented,
                        readings: window.flightTest.readings,
                        locked: document.pointerLockElement !== null,
                        status: document.getElementById("status").textContent,
                        notice: document.getElementById("ended").hidden
                            ? null : document.getElementById("ended-text").textContent,
                    }));
                    await page.keyboard.up("Escape");
                    assert.deepEqual(end.readings, flight.map((step) => step.reading));
                    assert.equal(end.state, "ended");
                    assert.equal(end.exitStatus, 0);
                    assert.equal(end.presented, flight.length);
                    assert.equal(end.locked, false, "the pointer is released at the end");
                    assert.match(end.status, new RegExp(`${program.name} has ended`));

                    const recorded = recordFlight(flightcap, program.name, end.readings);
                    assert.equal(recorded.length, shown.length);
                    shown.forEach((frame, index) =>
                        assertSameFrame(frame, recorded[index], `frame ${index}`));

                    const last = await readCanvas(page);
                    if (program.textMode) {
                        const blank = (byte, offset) => byte === (offset % 4 === 3 ? 255 : 0);
                        assert.ok(last.every(blank), "the text screen is blank");
                    } else {
                        assertSameFrame(last, recorded.at(-1), "the last frame stays");
                    }
                    assert.match(end.notice, new RegExp(`^${program.name} has ended\\. Fly again`));
                    assert.deepEqual(errors, []);
                } finally {
                    await page.close();
                }
            });

        test("without SIMD loads the portable module, which flies the same frames", async () => {
            const page = await browser.newPage();
            const requests = [];
            page.on("request", (request) => requests.push(new URL(request.url()).pathname));
            // A browser without SIMD128 refuses to validate the page's probe.
            await page.addInitScript(() => (WebAssembly.validate = () => false));
            try {
                await page.goto(`${server.url}/${program.name}.html?test&rate=display`);
                await firstFrameShown(page);
                const shown = [await readCanvas(page)];
                for (const motion of [[9, -4], [-30, 12], [2, 40]]) {
                    await page.evaluate(([h, v]) => window.flightTest.addMotion(h, v), motion);
                    await page.evaluate(() => window.flightTest.advance(1));
                    shown.push(await readCanvas(page));
                }
                assert.ok(requests.includes(`/${program.name}.wasm`));
                assert.ok(!requests.some((path) => path.endsWith(".simd.wasm")));
                const readings = await page.evaluate(() => window.flightTest.readings);
                // The recorder draws the frame before each reading; the last frame shown waits
                // for its reading.
                const recorded = recordFlight(flightcap, program.name, readings);
                assert.equal(recorded.length, shown.length - 1);
                recorded.forEach((frame, index) =>
                    assertSameFrame(shown[index], frame, `frame ${index}`));
            } finally {
                await page.close();
            }
        });

        test("runs paced by the pass clock without the hook, until Esc", async () => {
            const { page, errors, requests } = await openPage(program.name, "");
            try {
                await page.waitForFunction(() => document.body.dataset.state === "flying");
                const first = await readCanvas(page);
                await page.waitForTimeout(300);
                assert.notEqual(firstDifference(await readCanvas(page), first), null,
                    "the picture moves on by itself");
                assert.equal(await page.evaluate(() => window.flightTest), undefined);
                assert.ok(!requests.some((path) => path.endsWith("test_hook.js")),
                    "the test hook is fetched only with ?test");
                await page.keyboard.down("Escape");
                await page.waitForFunction(() => document.body.dataset.state === "ended");
                await page.keyboard.up("Escape");
                assert.deepEqual(errors, []);
            } finally {
                await page.close();
            }
        });
    });
}
