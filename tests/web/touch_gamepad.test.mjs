// Touch and gamepad steering in Chromium, pass by pass: CDP touch sequences on the picture and on
// the on-screen hold buttons of a phone-sized page, and a stubbed navigator.getGamepads, give
// the readings the program takes; the fullscreen control shows the picture at 4:3, letterboxed.
//
// Needs SITE_DIR and FLIGHTCAP in the environment; run_e2e.sh sets both.
import assert from "node:assert/strict";
import { before, test } from "node:test";

import { firstDifference, recordFlight } from "./flightcap_files.mjs";
import { Fingers } from "./page_driver.mjs";
import { browser, server, serveSiteInChromium } from "./served_site.mjs";

const siteDir = process.env.SITE_DIR;
const flightcap = process.env.FLIGHTCAP;

before(() => assert.ok(siteDir && flightcap, "SITE_DIR and FLIGHTCAP must be set"));
serveSiteInChromium(siteDir);

async function openPhonePage(program, viewport, initScript) {
    const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    if (initScript) {
        await page.addInitScript(initScript);
    }
    await page.goto(`${server.url}/${program}.html?test&rate=display`);
    await page.waitForFunction(() => window.flightTest?.presented >= 1);
    return { context, page, errors };
}

async function centreOf(page, selector) {
    const box = await page.locator(selector).boundingBox();
    return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
}

for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    test(`touch at ${viewport.width} x ${viewport.height}: drags steer as the mouse does, ` +
        "the hold buttons are the mouse buttons and Esc", async () => {
        const { context, page, errors } = await openPhonePage("plasmafly", viewport);
        try {
            const look = await page.evaluate(() => {
                const inView = (element) => {
                    const box = element.getBoundingClientRect();
                    return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight &&
                        box.right <= innerWidth && box.width > 0;
                };
                const canvas = document.getElementById("screen").getBoundingClientRect();
                const buttons = [...document.querySelectorAll("#controls button")];
                return {
                    allInView: [document.getElementById("screen"), ...buttons].every(inView),
                    coverPicture: buttons.some((button) => {
                        const box = button.getBoundingClientRect();
                        return box.left < canvas.right && box.right > canvas.left &&
                            box.top < canvas.bottom && box.bottom > canvas.top;
                    }),
                    help: document.getElementById("help").innerText,
                    status: document.getElementById("status").textContent,
                };
            });
            assert.ok(look.allInView, "the picture and every control are in view");
            assert.ok(!look.coverPicture, "no control covers the picture");
            assert.match(look.help, /Drag a finger on the picture/);
            assert.doesNotMatch(look.help, /Click the picture/);
            assert.match(look.status, /Drag a finger on the picture to steer/);

            const fingers = new Fingers(await context.newCDPSession(page));
            const [x, y] = await centreOf(page, "#screen");
            const hold = {};
            for (const name of ["left", "middle", "right", "escape"]) {
                hold[name] = await centreOf(page, `button[data-hold="${name}"]`);
            }
            // One pass each: what the fingers do while the program holds after a frame, and the
            // reading [h, v, buttons, scanCode] the pass then takes.
            const steps = [
                { act: () => fingers.start(1, x, y), reading: [0, 0, 0, 0] },
                { act: () => fingers.move(1, 12, -5), reading: [12, -5, 0, 0] },
                { act: async () => { await fingers.move(1, -3, 2); await fingers.move(1, -4, 1); },
                    reading: [-7, 3, 0, 0] },
                { act: () => fingers.end(1), reading: [0, 0, 0, 0] },
                { act: () => fingers.start(2, ...hold.left), reading: [0, 0, 1, 0] },
                { act: async () => { await fingers.start(3, x, y); await fingers.move(3, 6, 0); },
                    reading: [6, 0, 1, 0] },  // steering while a button is held
                { act: () => fingers.start(4, ...hold.right), reading: [0, 0, 3, 0] },
                { act: () => fingers.move(2, 0, 40), reading: [0, 0, 3, 0] },  // slid off: held
                { act: () => fingers.end(2), reading: [0, 0, 2, 0] },
                { act: async () => { await fingers.end(4); await fingers.start(5, ...hold.middle); },
                    reading: [0, 0, 4, 0] },
                { act: async () => { await fingers.end(5); await fingers.move(3, -2, -9); },
                    reading: [-2, -9, 0, 0] },
                { act: async () => {
                    await fingers.start(6, ...hold.escape);
                    await fingers.end(6);
                }, reading: [0, 0, 0, 129] },  // an Esc tap between two samples is missed
                { act: () => fingers.start(7, ...hold.escape), reading: [0, 0, 0, 1] },
            ];
            for (const step of steps) {
                await step.act();
                // Touch moves reach the page just before its next animation frame.
                await page.evaluate(() => new Promise((resolve) =>
                    requestAnimationFrame(() => requestAnimationFrame(resolve))));
                await page.evaluate(() => window.flightTest.advance(1));
            }
            const end = await page.evaluate(() => ({
                state: window.flightTest.state,
                readings: window.flightTest.readings,
            }));
            assert.deepEqual(end.readings, steps.map((step) => step.reading));
            assert.equal(end.state, "ended", "holding Esc ends the program");
            assert.deepEqual(errors, []);
        } finally {
            await context.close();
        }
    });
}

test("a touch screen beside a mouse gets both helps and the hold buttons", async () => {
    // A mouse (Chromium's own pointer), and a touch screen as the page sees one.
    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    const page = await context.newPage();
    try {
        await page.addInitScript(() => Object.defineProperty(Navigator.prototype,
            "maxTouchPoints", { get: () => 10 }));
        await page.goto(`${server.url}/mazewalk.html`);
        await page.waitForFunction(() => document.body.dataset.state === "flying");
        const look = await page.evaluate(() => ({
            input: document.body.dataset.input,
            help: document.getElementById("help").innerText,
            status: document.getElementById("status").textContent,
            buttons: document.getElementById("hold-buttons").getBoundingClientRect().height,
        }));
        assert.equal(look.input, "both");
        assert.match(look.help, /Click the picture/);
        assert.match(look.help, /Drag a finger on the picture/);
        assert.match(look.status, /Click the picture to steer with the mouse, or drag a finger/);
        assert.ok(look.buttons > 0, "the hold buttons are there");
    } finally {
        await context.close();
    }
});

// navigator.getGamepads answers window.testPads, which the test sets between passes.
const stubbedGamepads = `window.testPads = [];
    navigator.getGamepads = () => window.testPads;`;

const pad = ({ axes = [0, 0], held = [], values = {} } = {}) => ({
    connected: true,
    mapping: "standard",
    axes,
    buttons: Array.from({ length: 17 }, (_, index) => ({
        pressed: held.includes(index),
        value: values[index] ?? (held.includes(index) ? 1 : 0),
    })),
});

test("a gamepad steers: stick counts each pass, shoulders and triggers are buttons, Back is Esc",
    async () => {
        const { context, page, errors } = await openPhonePage("mazewalk",
            { width: 1000, height: 800 }, stubbedGamepads);
        try {
            // Counts a pass: 0 inside the dead zone (0.2), 8 * ((|a| - 0.2) / 0.8)^2 beyond it,
            // fractions carried.
            const steps = [
                { pads: [], reading: [0, 0, 0, 0] },
                { pads: [pad({ axes: [0.6, -1] })], reading: [2, -8, 0, 0] },  // plugged in
                { pads: [pad({ axes: [0.15, 0.19] })], reading: [0, 0, 0, 0] },
                { pads: [pad({ axes: [0.4, 0] })], reading: [0, 0, 0, 0] },  // 0.5 a pass...
                { pads: [pad({ axes: [0.4, 0] })], reading: [1, 0, 0, 0] },  // ...carried over
                { pads: [pad({ axes: [-0.6, 0] })], motion: [5, 3], reading: [3, 3, 0, 0] },
                { pads: [pad({ held: [4] })], reading: [0, 0, 1, 0] },   // left shoulder
                { pads: [pad({ values: { 7: 0.8 } })], reading: [0, 0, 2, 0] },  // right trigger
                { pads: [pad({ values: { 7: 0.3 } })], reading: [0, 0, 0, 0] },  // barely pressed
                { pads: [pad({ held: [0, 6] })], reading: [0, 0, 5, 0] },  // A, left trigger
                { pads: [pad({ held: [5] }), pad({ axes: [1, 0] })], reading: [8, 0, 2, 0] },
                { pads: [pad({ held: [8] })], reading: [0, 0, 0, 1] },  // Back held: the end
            ];
            for (const step of steps) {
                await page.evaluate(([pads, motion]) => {
                    window.testPads = pads;
                    if (motion) {
                        window.flightTest.addMotion(...motion);
                    }
                }, [step.pads, step.motion]);
                await page.evaluate(() => window.flightTest.advance(1));
            }
            const end = await page.evaluate(() => ({
                state: window.flightTest.state,
                readings: window.flightTest.readings,
            }));
            assert.deepEqual(end.readings, steps.map((step) => step.reading));
            assert.equal(end.state, "ended");
            assert.deepEqual(errors, []);
        } finally {
            await context.close();
        }
    });

test("fullscreen shows the picture at 4:3, letterboxed, and its frames stay exact", async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    const page = await context.newPage();
    try {
        await page.goto(`${server.url}/checkerfly.html?test&rate=display`);
        await page.waitForFunction(() => window.flightTest?.presented >= 1);
        await page.click("#fullscreen");
        await page.waitForFunction(() => document.fullscreenElement?.id === "flight");
        const box = await page.evaluate(() =>
            document.getElementById("screen").getBoundingClientRect().toJSON());
        assert.deepEqual([box.x, box.y, box.width, box.height], [0, 25, 1000, 750]);
        await page.evaluate(() => window.flightTest.advance(1));
        const [, second] = recordFlight(flightcap, "checkerfly", 2);
        const shown = Buffer.from(await page.evaluate(() => Array.from(document
            .getElementById("screen").getContext("2d").getImageData(0, 0, 320, 200).data)));
        assert.equal(firstDifference(shown, second), null);
        await page.dblclick("#screen");
        await page.waitForFunction(() => document.fullscreenElement === null &&
            document.getElementById("fullscreen").textContent === "Fullscreen");
    } finally {
        await context.close();
    }
});
