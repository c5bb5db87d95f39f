// The page as its users meet it, in Chromium and Firefox: a replay ends on flightcap's last frame
// at any pass rate, with its state and the sharing buttons on the first screen of a desktop
// window and a phone; the standalone page flies from file:// as flightcap does; the README's
// embed snippet, in a page of another origin, starts, takes the pointer and goes fullscreen; and
// the canvas and the controls keep their accessible names.
//
// Needs SITE_DIR, FLIGHTCAP and README in the environment (run_e2e.sh sets them); with SHOTS_DIR set,
// screenshots of each viewport go there to be looked at.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, test } from "node:test";

import { launchChromium, launchFirefox } from "./browser.mjs";
import { firstDifference, recordFlight } from "./flightcap_files.mjs";
import { act, readCanvas } from "./page_driver.mjs";
import { serveFolder, siteProgramNames } from "./site_server.mjs";

const siteDir = process.env.SITE_DIR;
const flightcap = process.env.FLIGHTCAP;
const shotsDir = process.env.SHOTS_DIR;

let server;
let host;   // another origin: the page that embeds
let hostDir;
const browsers = {};

before(async () => {
    assert.ok(siteDir && flightcap, "SITE_DIR and FLIGHTCAP must be set");
    server = await serveFolder(siteDir);
    hostDir = mkdtempSync(join(tmpdir(), "flight-embed-"));
    host = await serveFolder(hostDir);
    browsers.chromium = await launchChromium();
});
after(async () => {
    await Promise.all(Object.values(browsers).map((browser) => browser.close()));
    server?.close();
    host?.close();
    if (hostDir) {
        rmSync(hostDir, { recursive: true, force: true });
    }
});

function assertSameFrame(actual, expected, what) {
    const difference = firstDifference(actual, expected);
    assert.equal(difference, null, `${what}: ${difference}`);
}

// Three seconds of steering at 70 passes a second, and the flight as the program flies it: the
// last pass reads Esc.
const readings = Array.from({ length: 210 }, (_, pass) =>
    [(pass % 11) - 4, pass % 5 === 0 ? -1 : 0, Math.floor(pass / 40) % 3 === 1 ? 1 : 0, 0]);
const flown = readings.map((reading, pass) =>
    pass === readings.length - 1 ? [...reading.slice(0, 3), 1] : reading);

let fragment = null;
async function linkFragment() {
    if (!fragment) {
        const page = await browsers.chromium.newPage();
        await page.goto(`${server.url}/checkerfly.html?test`);
        fragment = await page.evaluate(async (list) => {
            const { encodeFlight } = await import("./flight_link.js");
            const { Readings } = await import("./flight_recording.js");
            return encodeFlight("checkerfly", Readings.from(list));
        }, readings);
        await page.close();
    }
    return fragment;
}

const viewports = [
    { name: "desktop", viewport: { width: 1300, height: 1000 } },
    { name: "small window", viewport: { width: 1000, height: 700 } },
    { name: "phone", viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true },
];

// The boxes of the elements with these ids, null for one that is not shown.
const boxes = (page, ids) => page.evaluate((list) => Object.fromEntries(list.map((id) => {
    const element = document.getElementById(id);
    const box = element.getBoundingClientRect();
    const shown = element.offsetParent !== null || getComputedStyle(element).position === "fixed";
    return [id, shown ? { x: box.x, y: box.y, width: box.width, height: box.height } : null];
})), ids);

const inside = (box, viewport) => box.x >= 0 && box.y >= 0 &&
    box.x + box.width <= viewport.width + 0.5 && box.y + box.height <= viewport.height + 0.5;
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
    a.y < b.y + b.height && b.y < a.y + a.height;

// The file chooser is its label: the label's box is the control a finger meets.
const sharingControls = ["share", "download", "open-label"];
const replayControls = ["replay-state", "replay-pass", "replay-pause", "replay-restart",
    "fly-yourself"];

// The README's snippet, served from another origin on another port.
async function embedTest(browserName) {
    const readme = readFileSync(process.env.README ??
        new URL("../../README.md", import.meta.url), "utf8");
    const snippet = /```html\n(<iframe[^`]*?)\n```/.exec(readme)?.[1];
    assert.ok(snippet, "the README gives an <iframe> snippet");
    const embedded = snippet.replace("https://flight.example.org", server.url);
    writeFileSync(join(hostDir, "host.html"),
        `<!doctype html><title>A site</title><h1>Another site</h1>\n${embedded}\n`);
    const page = await browsers[browserName].newPage({ viewport: { width: 1000, height: 700 } });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    try {
        await page.goto(`${host.url}/host.html`);
        const frame = page.frameLocator("iframe");
        const start = frame.locator("#embed-start");
        await start.waitFor({ state: "visible" });
        const inFrame = () => page.frames().find((each) => each.url().includes("?embed"));
        assert.equal(await inFrame().evaluate(() => document.body.dataset.state), "loading",
            "the program waits for its start");
        const hidden = await inFrame().evaluate(() => ["side", "title"].map((name) =>
            getComputedStyle(document.querySelector(`.${name}`)).display));
        assert.deepEqual(hidden, ["none", "none"], "the picture alone");
        const screen = await frame.locator("#screen").boundingBox();
        const iframe = await page.locator("iframe").boundingBox();
        assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.01, "at 4:3");
        assert.ok(Math.abs(screen.width - iframe.width) <= 1 ||
            Math.abs(screen.height - iframe.height) <= 1, "filling its frame");

        const box = await start.boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        await inFrame().waitForFunction(() => document.body.dataset.state === "flying");
        await inFrame().waitForFunction(() => document.pointerLockElement?.id === "screen");
        await inFrame().evaluate(() => document.exitPointerLock());

        const fullscreen = await frame.locator("#fullscreen").boundingBox();
        await page.mouse.click(fullscreen.x + fullscreen.width / 2,
            fullscreen.y + fullscreen.height / 2);
        await inFrame().waitForFunction(() => document.fullscreenElement?.id === "flight");
        assert.deepEqual(errors, []);
    } finally {
        await page.close();
    }
}

for (const browserName of ["chromium", "firefox"]) {
    describe(browserName, () => {
        // Firefox is started for its own cases, so that one that cannot be driven fails only
        // those; the file's last hook closes it with Chromium.
        if (browserName === "firefox") {
            before(async () => {
                browsers.firefox = await launchFirefox();
            });
        }
        test("the README's embed snippet, in a page of another origin, starts, takes the " +
            "pointer and goes fullscreen", () => embedTest(browserName));

        test("a replay ends showing flightcap's last frame at rates 70 and 1000, the end " +
            "beside the picture", async () => {
            const expected = recordFlight(flightcap, "checkerfly", flown).at(-1);
            const link = await linkFragment();
            for (const rate of [70, 1000]) {
                const page = await browsers[browserName].newPage(
                    { viewport: { width: 1300, height: 1000 } });
                const errors = [];
                page.on("pageerror", (error) => errors.push(error.message));
                try {
                    await page.goto(`${server.url}/checkerfly.html?test=watch&rate=${rate}#${link}`);
                    await page.waitForFunction(() => window.flightTest?.state === "ended" ||
                        window.flightTest?.error, null, { timeout: 20_000 });
                    assert.deepEqual(await page.evaluate(() => window.flightTest.readings), flown);
                    assertSameFrame(await readCanvas(page), expected, `the end at rate ${rate}`);
                    const seen = await boxes(page, ["screen", "ended", "fly-yourself"]);
                    assert.ok(seen.ended && !overlaps(seen.ended, seen.screen),
                        `rate ${rate}: the end notice leaves the picture free`);
                    assert.ok(seen["fly-yourself"], `rate ${rate}: Fly yourself is offered`);
                    assert.equal(await page.textContent("#replay-pass"),
                        `pass ${readings.length} of ${readings.length}`);
                    assert.deepEqual(errors, []);
                } finally {
                    await page.close();
                }
            }
        });

        test("a replay's state and the sharing buttons are on the first screen", async () => {
            const link = await linkFragment();
            for (const { name, viewport, hasTouch, isMobile } of viewports) {
                const context = await browsers[browserName].newContext(
                    { viewport, hasTouch, isMobile: browserName === "chromium" && isMobile });
                const page = await context.newPage();
                try {
                    await page.goto(`${server.url}/checkerfly.html?test&rate=display#${link}`);
                    await page.waitForFunction(() => window.flightTest?.presented >= 1);
                    await page.waitForFunction(() => window.flightTest.state === "flying");
                    const seen = await boxes(page, [...replayControls, ...sharingControls,
                        "status", "hold-buttons"]);
                    for (const id of [...replayControls, ...sharingControls, "status"]) {
                        assert.ok(seen[id], `${name}: ${id} is shown`);
                        assert.ok(inside(seen[id], viewport),
                            `${name}: ${id} at ${JSON.stringify(seen[id])} is on the first screen`);
                    }
                    assert.equal(seen["hold-buttons"], null, `${name}: no hold buttons in a replay`);
                    if (hasTouch) {
                        for (const id of [...replayControls.slice(2), ...sharingControls]) {
                            assert.ok(seen[id].width >= 44 && seen[id].height >= 44,
                                `${name}: ${id} is ${seen[id].width} x ${seen[id].height}`);
                        }
                    }
                    assert.match(await page.textContent("#status"),
                        /^Replaying a flight of checkerfly from a shared link, 210 passes/);
                    if (shotsDir) {
                        await page.screenshot({ path: join(shotsDir,
                            `${browserName}-${viewport.width}x${viewport.height}-replay.png`) });
                    }
                } finally {
                    await context.close();
                }
            }
        });

        test("the standalone page flies from file:// as flightcap does, still, steered and " +
            "to Esc", async () => {
            const page = await browsers[browserName].newPage(
                { viewport: { width: 1300, height: 1000 } });
            const errors = [];
            page.on("pageerror", (error) => errors.push(error.message));
            try {
                const address = pathToFileURL(join(siteDir, "standalone", "mazewalk.html"));
                await page.goto(`${address.href}?test&rate=display`);
                await page.waitForFunction(() => window.flightTest?.presented >= 1 ||
                    window.flightTest?.error);
                const steps = [{}, {}, { hook: [12, -3] }, { hook: [-40, 7] }, { keyDown: "KeyA" },
                    { keyUp: "KeyA" }, { hook: [25, 25] }, { keyDown: "Escape" }];
                const shown = [await readCanvas(page)];
                for (const step of steps) {
                    await act(page, step, { x: 0, y: 0 });
                    await page.evaluate(() => window.flightTest.advance(1));
                    if (step !== steps.at(-1)) {
                        shown.push(await readCanvas(page));
                    }
                }
                await page.keyboard.up("Escape");
                const end = await page.evaluate(() => ({ state: window.flightTest.state,
                    readings: window.flightTest.readings,
                    failure: document.getElementById("failure").hidden }));
                assert.equal(end.state, "ended");
                assert.ok(end.failure, "no failure notice");
                assert.deepEqual(end.readings.map((reading) => reading.slice(0, 2)),
                    [[0, 0], [0, 0], [12, -3], [-40, 7], [0, 0], [0, 0], [25, 25], [0, 0]]);
                const expected = recordFlight(flightcap, "mazewalk", end.readings);
                assert.equal(shown.length, expected.length);
                shown.forEach((frame, pass) => assertSameFrame(frame, expected[pass], `pass ${pass}`));
                assert.deepEqual(errors, []);
            } finally {
                await page.close();
            }
        });
    });
}

test("from a file, Share says its link opens only on this machine and offers Download",
    async () => {
        const page = await browsers.chromium.newPage();
        try {
            await page.goto(`${pathToFileURL(join(siteDir, "standalone", "plasmafly.html")).href}?test`);
            await page.waitForFunction(() => window.flightTest?.presented >= 1);
            await page.evaluate(() => window.flightTest.advance(3));
            await page.click("#share");
            await page.waitForFunction(() => !document.getElementById("flight-message").hidden);
            assert.match(await page.textContent("#flight-message"), /opens only on this machine/);
            const [download] = await Promise.all([page.waitForEvent("download"),
                page.click("#flight-message button")]);
            assert.match(download.suggestedFilename(), /^plasmafly-\d{8}-\d{6}\.txt$/);
        } finally {
            await page.close();
        }
    });

test("the site's page opened from a file says how to open it", async () => {
    const page = await browsers.chromium.newPage({ viewport: { width: 1000, height: 700 } });
    try {
        await page.goto(pathToFileURL(join(siteDir, "checkerfly.html")).href);
        const notice = page.locator("#failure");
        await notice.waitFor({ state: "visible" });
        assert.match(await notice.textContent(),
            /^This page runs only from a web server.*standalone\/checkerfly\.html.*python3 -m http\.server/);
    } finally {
        await page.close();
    }
});

test("Share offers the system's share sheet; downloads get names of their own; a file is " +
    "announced by its name", async () => {
    const context = await browsers.chromium.newContext();
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    await context.addInitScript(() => {
        window.sharedWithSystem = [];
        navigator.share = async (data) => window.sharedWithSystem.push(data);
    });
    const page = await context.newPage();
    try {
        await page.goto(`${server.url}/checkerfly.html?test`);
        await page.waitForFunction(() => window.flightTest?.presented >= 1);
        await page.evaluate(() => window.flightTest.advance(3));
        await page.click("#share");
        await page.waitForFunction(() => window.sharedWithSystem.length === 1);
        const [shared] = await page.evaluate(() => window.sharedWithSystem);
        assert.equal(shared.url, await page.inputValue("#share-link"));
        assert.match(await page.textContent("#flight-message"), /copied to the clipboard/);

        const names = [];
        for (let count = 0; count < 3; ++count) {
            const [download] = await Promise.all([page.waitForEvent("download"),
                page.click("#download")]);
            names.push(download.suggestedFilename());
        }
        assert.match(names[0], /^checkerfly-\d{8}-\d{6}\.txt$/);
        assert.deepEqual(names.slice(1), [names[0].replace(".txt", "-2.txt"),
            names[0].replace(".txt", "-3.txt")]);

        await page.setInputFiles("#open-flight", { name: "my flight.txt", mimeType: "text/plain",
            buffer: Buffer.from("1 0 0 0\n2 0 0 0\n") });
        await page.waitForFunction(() => document.body.dataset.flight === "replay" &&
            document.body.dataset.state === "flying");
        assert.match(await page.textContent("#status"), /from the file my flight\.txt, 2 passes/);
        // Space on the focused Pause pauses and resumes; the end disables it, and the focus moves.
        await page.focus("#replay-pause");
        await page.keyboard.press("Space");
        assert.equal(await page.textContent("#replay-state"), "paused");
        await page.keyboard.press("Space");
        assert.equal(await page.textContent("#replay-state"), "replaying");
        await page.evaluate(() => window.flightTest.advance(3));
        await page.waitForFunction(() => document.body.dataset.state === "ended");
        assert.equal(await page.evaluate(() => document.activeElement.id), "fly-yourself",
            "the focus is on what the end offers");
    } finally {
        await context.close();
    }
});

test("the end of a live flight says so plainly and Fly again flies afresh", async () => {
    const page = await browsers.chromium.newPage();
    try {
        await page.goto(`${server.url}/checkerfly.html?test&rate=display`);
        await page.waitForFunction(() => window.flightTest?.presented >= 1);
        await page.keyboard.down("Escape");
        await page.evaluate(() => window.flightTest.advance(1));
        await page.keyboard.up("Escape");
        assert.equal(await page.textContent("#status"), "checkerfly has ended.");
        assert.match(await page.textContent("#ended-text"), /^checkerfly has ended\. Fly again/);
        const focused = await page.evaluate(() => document.activeElement.id);
        assert.equal(focused, "fly-again");
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => document.body.dataset.state === "flying");
        assert.equal(await page.evaluate(() => document.getElementById("ended").hidden), true);
    } finally {
        await page.close();
    }
});

test("the canvas and the controls keep their accessible names", async () => {
    const page = await browsers.chromium.newPage();
    try {
        await page.goto(`${server.url}/checkerfly.html?test#${await linkFragment()}`);
        await page.waitForFunction(() => window.flightTest?.presented >= 1);
        const cdp = await page.context().newCDPSession(page);
        const { nodes } = await cdp.send("Accessibility.getFullAXTree");
        const named = new Set(nodes.filter((node) => !node.ignored)
            .map((node) => `${node.role?.value}: ${node.name?.value}`));
        for (const expected of ["image: The screen of checkerfly", "button: Pause",
            "button: Restart", "button: Fly yourself", "button: Share", "button: Download",
            "button: Fullscreen", "progressbar: How far the replay is"]) {
            assert.ok(named.has(expected), `${expected} among ${[...named].join("; ")}`);
        }
        assert.ok([...named].some((name) => /^button: Open a flight/.test(name)),
            "the file chooser is named");
        assert.ok(nodes.some((node) => node.role?.value === "status" && !node.ignored),
            "the live region");
    } finally {
        await page.close();
    }
});

test("the front page shows each program's picture, flightcap's frame of pass 99, and the " +
    "mazewalk flight", async () => {
    const page = await browsers.chromium.newPage();
    try {
        await page.goto(`${server.url}/index.html`);
        for (const program of siteProgramNames(siteDir)) {
            const pixels = await page.evaluate(async (name) => {
                const image = document.querySelector(`img[src="pictures/${name}.png"]`);
                await image.decode();
                const surface = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
                const context = surface.getContext("2d");
                context.drawImage(image, 0, 0);
                const bytes = context.getImageData(0, 0, surface.width, surface.height).data;
                let text = "";
                for (let start = 0; start < bytes.length; start += 0x8000) {
                    text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
                }
                return [surface.width, surface.height, btoa(text)];
            }, program);
            assert.deepEqual(pixels.slice(0, 2), [320, 200], program);
            assertSameFrame(Buffer.from(pixels[2], "base64"),
                recordFlight(flightcap, program, 100)[99], `${program}'s picture`);
        }
        assert.ok(await page.evaluate(async () => {
            const flight = document.querySelector('img[src="pictures/mazewalk-flight.gif"]');
            await flight.decode();
            return flight.naturalWidth > 0;
        }), "the mazewalk flight");
    } finally {
        await page.close();
    }
});
