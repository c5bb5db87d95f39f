// Sharing flights in headless Chromium: a flight flown with the real (pointer-locked) mouse,
// its buttons and a key is shared and downloaded; its link, opened in a new page, replays every
// frame as `flightcap --input` renders the downloaded script, which holds the recorded readings.
// A script made by `flightcap --record` replays in the page too, and bad links and files get
// their messages without the program starting.
//
// Needs SITE_DIR, FLIGHTCAP and FIXTURES_DIR (tests/web/fixtures) in the environment;
// run_e2e.sh sets them.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { before, test } from "node:test";

import {
    act, Fingers, firstFrameShown, openAddress, openPage, readCanvas,
} from "./page_driver.mjs";
import { firstDifference, recordFlight } from "./flightcap_files.mjs";
import { browser, server, serveSiteInChromium } from "./served_site.mjs";
import { animationFramesAt, frameHash } from "./stand_ins.mjs";

const siteDir = process.env.SITE_DIR;
const flightcap = process.env.FLIGHTCAP;
const fixtures = process.env.FIXTURES_DIR;

before(() => assert.ok(siteDir && flightcap && fixtures, "SITE_DIR, FLIGHTCAP and FIXTURES_DIR must be set"));
serveSiteInChromium(siteDir);

// Held frame by frame, one pass a refresh.
const stepped = "?test&rate=display";

// A small window, where the page's messages start below the fold.
const smallWindow = { width: 1000, height: 800 };

// Whether the flight message is on the screen, not scrolled out of sight (to a pixel: its box
// has fractional edges).
const messageInView = (page) => page.evaluate(() => {
    const box = document.getElementById("flight-message").getBoundingClientRect();
    return box.top >= -1 && box.bottom <= window.innerHeight + 1;
});

function assertSameFrame(actual, expected, what) {
    const difference = firstDifference(actual, expected);
    assert.equal(difference, null, `${what}: ${difference}`);
}

const scriptLines = (text) => text.split("\n").filter((line) => line && !line.startsWith("#"))
    .map((line) => line.split(" ").map(Number));

const advance = (page, frames = 1) =>
    page.evaluate((count) => window.flightTest.advance(count), frames);

// Whether one more frame comes within `milliseconds`.
const advancesWithin = (page, milliseconds) => page.evaluate(async (wait) => {
    const before = window.flightTest.presented;
    const timeout = new Promise((resolve) => setTimeout(resolve, wait));
    await Promise.race([window.flightTest.advance(1), timeout]);
    return window.flightTest.presented > before;
}, milliseconds);

const replayBar = (page) => page.evaluate(() => ({
    state: document.getElementById("replay-state").textContent,
    pass: document.getElementById("replay-pass").textContent,
    value: document.getElementById("replay-progress").value,
    max: document.getElementById("replay-progress").max,
    hidden: document.getElementById("replay").hidden,
    flyYourself: !document.getElementById("fly-yourself").hidden,
}));

// Pointer moves [h, v], buttons and keys, one group a pass, as in a short real flight.
const flown = [
    { pointer: [12, -4] }, { pointer: [25, 3] }, {}, { down: "left" }, { pointer: [-8, 2] }, {},
    { up: "left", down: "right" }, { pointer: [0, 9] }, { up: "right" }, { keyDown: "KeyA" },
    { keyUp: "KeyA" }, { down: "middle", pointer: [-30, -6] }, { up: "middle" }, {},
];

// Flies `flown` on the page, pointer locked; returns the readings the program took.
async function fly(page) {
    await firstFrameShown(page);
    const box = await page.locator("#screen").boundingBox();
    const mouse = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    await page.mouse.click(mouse.x, mouse.y);
    await page.waitForFunction(() => document.pointerLockElement?.id === "screen");
    for (const step of flown) {
        await act(page, step, mouse);
        await advance(page);
    }
    await page.evaluate(() => document.exitPointerLock());
    // Held before the next pass reads anything: every pass so far is complete.
    return page.evaluate(() => window.flightTest.readings);
}

// Replays a flight of `passes` passes just started on `page`, frame by frame, and returns its
// frames. `meddle` acts on the page's mouse and keyboard before some passes; none may steer.
async function replayedFrames(page, passes, meddle = async () => {}) {
    await page.waitForFunction((first) =>
        document.getElementById("replay-pass").textContent === first, `pass 1 of ${passes}`);
    const frames = [await readCanvas(page)];
    for (let pass = 1; pass < passes; ++pass) {
        await meddle(pass);
        await advance(page);
        frames.push(await readCanvas(page));
    }
    await advance(page);  // the last pass reads Esc
    return frames;
}

test("a flight shared as a link replays frame for frame as flightcap renders its script",
    async () => {
        const { page, errors } = await openPage(browser, server, "checkerfly", stepped);
        const context = page.context();
        await context.grantPermissions(["clipboard-read", "clipboard-write"],
            { origin: server.url });
        let viewer;
        try {
            const readings = await fly(page);
            assert.ok(readings.some(([h]) => h !== 0) && readings.some(([, , b]) => b === 4));
            assert.ok(readings.some(([, , , scanCode]) => scanCode === 30));

            await page.click("#share");
            await page.waitForFunction(() => !document.getElementById("share-link").hidden);
            const link = await page.inputValue("#share-link");
            assert.match(link,
                /^http:\/\/127\.0\.0\.1:\d+\/checkerfly\.html\?test&rate=display#flight\.1\.checkerfly\./);
            assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
            assert.match(await page.textContent("#flight-message"), /copied to the clipboard/);

            const [download] = await Promise.all([page.waitForEvent("download"),
                page.click("#download")]);
            assert.match(download.suggestedFilename(), /^checkerfly-\d{8}-\d{6}\.txt$/);
            const script = await download.path();
            assert.deepEqual(scriptLines(readFileSync(script, "utf8")), readings,
                "the downloaded script holds the recorded readings");

            const expected = recordFlight(flightcap, "checkerfly", script);
            assert.equal(expected.length, readings.length);

            ({ page: viewer } = await openAddress(browser, link));
            const box = await viewer.locator("#screen").boundingBox();
            const meddle = async (pass) => {
                if (pass === 2) {
                    await viewer.mouse.click(box.x + 100, box.y + 100);
                    await viewer.mouse.move(box.x + 300, box.y + 50);
                }
                if (pass === 3) {
                    await viewer.mouse.down();
                    await viewer.keyboard.down("KeyQ");
                }
                if (pass === 5) {
                    await viewer.mouse.up();
                    await viewer.keyboard.up("KeyQ");
                }
            };

            // Paused, no frame comes; resumed, the replay goes on where it was.
            await viewer.waitForFunction(() => window.flightTest?.presented >= 1);
            await viewer.click("#replay-pause");
            assert.equal(await advancesWithin(viewer, 300), false, "a paused replay holds");
            assert.equal((await replayBar(viewer)).state, "paused");
            await viewer.click("#replay-pause");
            await viewer.waitForFunction(() => window.flightTest.presented >= 2);
            await viewer.click("#replay-restart");

            const shown = await replayedFrames(viewer, expected.length, meddle);
            shown.forEach((frame, pass) => assertSameFrame(frame, expected[pass], `pass ${pass}`));
            const replayed = await viewer.evaluate(() => window.flightTest.readings);
            // The flight as flightcap flies the script: its last pass reads Esc.
            const flight = readings.map((reading, pass) =>
                pass === readings.length - 1 ? [...reading.slice(0, 3), 1] : reading);
            assert.deepEqual(replayed.slice(-readings.length), flight,
                "the viewer's mouse and keys did not steer");
            assert.equal(await viewer.evaluate(() => document.pointerLockElement), null);

            const end = await replayBar(viewer);
            assert.deepEqual(end, {
                state: "replay ended", pass: `pass ${readings.length} of ${readings.length}`,
                value: readings.length, max: readings.length, hidden: false, flyYourself: true,
            });
            assertSameFrame(await readCanvas(viewer), expected.at(-1), "the last frame stays");

            await viewer.click("#fly-yourself");
            await viewer.waitForFunction(() => document.body.dataset.state === "flying");
            assert.deepEqual(await viewer.evaluate(() => [location.hash,
                document.body.dataset.flight, document.getElementById("replay").hidden]),
            ["", "live", true]);
            assert.deepEqual(errors, []);
        } finally {
            await viewer?.close();
            await page.close();
        }
    });

test("a script recorded by flightcap replays in the page, opened or dropped", async () => {
    // Made by `flightcap mazewalk --record` under Xvfb, steered by xdotool.
    const recordedScript = join(fixtures, "recorded-by-flightcap.txt");
    const expected = recordFlight(flightcap, "mazewalk", recordedScript);
    const { page, errors } = await openPage(browser, server, "mazewalk", stepped);
    try {
        await firstFrameShown(page);
        await page.setInputFiles("#open-flight", recordedScript);
        await page.waitForFunction(() => document.body.dataset.flight === "replay");
        const shown = await replayedFrames(page, expected.length);
        shown.forEach((frame, pass) => assertSameFrame(frame, expected[pass], `pass ${pass}`));
        assert.equal((await replayBar(page)).pass, `pass ${expected.length} of ${expected.length}`);

        // Dropped on the picture: the same flight again from its first frame.
        await page.evaluate(async (text) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([text], "dropped.txt", { type: "text/plain" }));
            const canvas = document.getElementById("screen");
            for (const type of ["dragover", "drop"]) {
                canvas.dispatchEvent(new DragEvent(type,
                    { dataTransfer: transfer, bubbles: true, cancelable: true }));
            }
        }, readFileSync(recordedScript, "utf8"));
        await page.waitForFunction((first) =>
            document.getElementById("replay-pass").textContent === first,
        `pass 1 of ${expected.length}`);
        assertSameFrame(await readCanvas(page), expected[0], "the dropped flight's first frame");
        assert.deepEqual(errors, []);
    } finally {
        await page.close();
    }
});

// The fragment of a link to `readings` flown on `program`'s page, made by the page's own encoder.
async function encodedInPage(program, readings) {
    const { page } = await openPage(browser, server, program, stepped);
    try {
        return await page.evaluate(async ([name, list]) => {
            const { encodeFlight } = await import("./flight_link.js");
            const { Readings } = await import("./flight_recording.js");
            return encodeFlight(name, Readings.from(list));
        }, [program, readings]);
    } finally {
        await page.close();
    }
}

// (The rate such a replay keeps is measured with the other timed tests, in pacing.test.mjs.)
test("a link replays on a 60 Hz display, every frame shown exact", async () => {
    // Four seconds of steering at 70 passes a second.
    const readings = Array.from({ length: 280 }, (_, pass) =>
        [pass % 9 - 3, pass % 7 === 0 ? 1 : 0, Math.floor(pass / 50) % 3 === 1 ? 1 : 0, 0]);
    const fragment = await encodedInPage("plasmafly", readings);
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    try {
        await page.addInitScript(animationFramesAt(60));
        await page.goto(`${server.url}/plasmafly.html?test=watch#${fragment}`);
        await page.waitForFunction(() => window.flightTest?.state === "ended" ||
            window.flightTest?.error, null, { timeout: 30_000 });
        const notes = await page.evaluate(() => ({
            shows: window.flightTest.shows.slice(),
            readings: window.flightTest.readings.slice(),
            pass: document.getElementById("replay-pass").textContent,
        }));
        const flight = readings.map((reading, pass) =>
            pass === readings.length - 1 ? [...reading.slice(0, 3), 1] : reading);
        assert.deepEqual(notes.readings, flight);
        assert.equal(notes.pass, `pass ${readings.length} of ${readings.length}`);

        const hashes = recordFlight(flightcap, "plasmafly", flight).map(frameHash);
        for (const [pass, , hash] of notes.shows) {
            assert.equal(hash, hashes[pass], `the frame shown for pass ${pass}`);
        }
        assert.deepEqual(errors, []);
    } finally {
        await page.close();
    }
});

// The "by hand" flight of link_sizes.mjs (which this folder's copy cannot import), `passes`
// long, with Esc read in its last pass.
function flownByHand(passes) {
    let state = 13;
    const random = () => (state = (Math.imul(state, 1664525) + 1013904223) >>> 0) / 2 ** 32;
    return Array.from({ length: passes }, (_, pass) => {
        const time = pass / 70;
        // (+ 0: a reading is never -0)
        return [Math.round(6 * Math.sin(time / 1.3) + (random() - 0.5) * 4) + 0,
            Math.round(1.5 * Math.sin(time / 2.1) + (random() - 0.5) * 2) + 0,
            Math.floor(time / 4) % 3 === 1 ? 1 : 0,
            pass === passes - 1 ? 1
                : Math.floor(time) % 10 === 9 ? (time % 1 < 0.2 ? 57 : 185) : 0];
    });
}

test("flightcap --link prints the page's own link, which replays every frame exact", async () => {
    const folder = mkdtempSync(join(tmpdir(), "flight-link-e2e-"));
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    try {
        const links = [];
        for (const passes of [280, 4200]) {
            const flight = flownByHand(passes);
            const script = join(folder, `flight-${passes}.txt`);
            const lines = flight.map((reading) => reading.join(" ")).join("\n");
            writeFileSync(script, "# h v buttons scancode: one line a pass, recorded by " +
                `flightcap on mazewalk\n${lines}\n`);
            const link = execFileSync(flightcap, ["--link", script, "--site", server.url],
                { encoding: "utf8" }).trim();
            const pages = await encodedInPage("mazewalk", flight);
            assert.equal(link, `${server.url}/mazewalk.html#${pages}`, `${passes} passes`);
            links.push({ flight, script, link });
        }

        // Opened as it stands, the page replays it; with the test hook, every reading and every
        // frame shown are those of flightcap flying the script.
        const [{ flight, script, link }] = links;
        await page.goto(link);
        await page.waitForFunction(() => document.body.dataset.flight === "replay");
        await page.addInitScript(animationFramesAt(60));
        const [address, fragment] = link.split("#");
        await page.goto(`${address}?test=watch#${fragment}`);
        await page.waitForFunction(() => window.flightTest?.state === "ended" ||
            window.flightTest?.error, null, { timeout: 30_000 });
        const notes = await page.evaluate(() => ({
            shows: window.flightTest.shows.slice(),
            readings: window.flightTest.readings.slice(),
        }));
        assert.deepEqual(notes.readings, flight);
        const hashes = recordFlight(flightcap, "mazewalk", script).map(frameHash);
        for (const [pass, , hash] of notes.shows) {
            assert.equal(hash, hashes[pass], `the frame shown for pass ${pass}`);
        }
        assert.deepEqual(errors, []);
    } finally {
        await page.close();
        rmSync(folder, { recursive: true, force: true });
    }
});

test("on a touch screen, fingers on the picture do not steer a replay, which hides the hold buttons",
    async () => {
        const readings = Array.from({ length: 12 }, (_, pass) => [pass - 6, 1, pass % 3, 0]);
        const fragment = await encodedInPage("mazewalk", readings);
        const context = await browser.newContext({
            viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
        const page = await context.newPage();
        try {
            await page.goto(`${server.url}/mazewalk.html${stepped}#${fragment}`);
            await page.waitForFunction(() => window.flightTest?.presented >= 1);
            const fingers = new Fingers(await context.newCDPSession(page));
            const box = await page.locator("#screen").boundingBox();
            const picture = [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
            // The hold buttons are not offered during a replay.
            assert.equal(await page.locator('button[data-hold="left"]').boundingBox(), null);
            const steps = [
                () => fingers.start(1, ...picture), () => fingers.move(1, 40, 10),
                () => fingers.move(1, -25, 30), () => fingers.end(1),
            ];
            for (const step of steps) {
                await step();
                await advance(page);
            }
            await advance(page, readings.length);
            const replayed = await page.evaluate(() => window.flightTest.readings);
            assert.deepEqual(replayed, readings.map((reading, pass) =>
                pass === readings.length - 1 ? [...reading.slice(0, 3), 1] : reading));
        } finally {
            await context.close();
        }
    });

const badLinks = [
    ["a foreign fragment", "#chapter-3", /is not a shared flight/],
    ["another program's link", "#flight.1.plasmafly.AAAA",
        /flight of plasmafly, and this is checkerfly's page/],
    ["a newer encoding", "#flight.7.checkerfly.AAAA",
        /encoding version 7; this page reads version 1/],
    ["an unknown program", "#flight.1.doom.AAAA", /"doom", which is no program of this site/],
    ["markup", "#flight.1.checkerfly.<b>x</b>", /characters that no shared flight holds/],
    ["bad characters", "#flight.1.checkerfly.ab$c", /characters that no shared flight holds/],
];

test("bad links: one message, and the program does not start", async () => {
    const good = await encodedInPage("checkerfly", [[1, 2, 0, 0], [3, 4, 1, 0]]);
    const data = good.split(".")[3];
    const corrupted = data.slice(0, -2) + (data.at(-2) === "A" ? "B" : "A") + data.at(-1);
    const cases = [...badLinks,
        ["a truncated link", `#flight.1.checkerfly.${data.slice(0, -3)}`,
            /does not unpack; it may have been cut short|fails its check/],
        ["a corrupted link", `#flight.1.checkerfly.${corrupted}`, /damaged/]];
    for (const [name, fragment, message] of cases) {
        const { page, errors } = await openPage(browser, server, "checkerfly",
            `${stepped}${fragment}`, smallWindow);
        try {
            await page.waitForFunction(() => document.body.dataset.state === "refused");
            const seen = await page.evaluate(() => ({
                message: document.getElementById("flight-message").textContent,
                status: document.getElementById("status").textContent,
                presented: window.flightTest.presented,
                flyYourself: !document.getElementById("fly-yourself").hidden,
                markup: document.getElementById("flight-message").querySelector("b"),
            }));
            assert.match(seen.message, message, name);
            assert.equal(seen.presented, 0, `${name}: no frame is shown`);
            assert.ok(seen.flyYourself, `${name}: the viewer can fly instead`);
            assert.equal(seen.status, "checkerfly is not flying: Fly yourself starts it.", name);
            assert.equal(seen.markup, null, `${name}: no markup from the link`);
            assert.ok(await messageInView(page), `${name}: the message is in view`);
            assert.deepEqual(errors, [], name);
            if (name === "another program's link") {
                assert.match(await page.getAttribute("#flight-message a", "href"),
                    /^plasmafly\.html\?test&rate=display#flight\.1\.plasmafly\.AAAA$/);
            }
        } finally {
            await page.close();
        }
    }
});

test("bad files: one message naming the line, and the flight in progress flies on", async () => {
    const { page, errors } = await openPage(browser, server, "plasmafly", stepped, smallWindow);
    try {
        await firstFrameShown(page);
        const files = [
            ["bad-line.txt", "0 0 0 0\n# fine\n1 2 three 4\n",
                /^bad-line\.txt:3: buttons 'three' is not an integer$/],
            ["short-line.txt", "1 2 3\n",
                /^short-line\.txt:1: expected four integers 'h v buttons scancode', found 3 fields$/],
            ["out-of-range.txt", "0 0 0 300\n",
                /^out-of-range\.txt:1: scancode 300 is outside 0\.\.255$/],
            ["empty.txt", "\n# only a comment\n", /^empty\.txt: holds no input line/],
            // The bytes as flightcap reads them: a byte order mark is no part of a number, and a
            // Latin-1 byte is echoed as that byte.
            ["marked.txt", Buffer.from([0xef, 0xbb, 0xbf, ...Buffer.from("0 0 0 0\n")]),
                /^marked\.txt:1: h '\\xef\\xbb\\xbf0' is not an integer$/],
            ["latin-1.txt", Buffer.from([...Buffer.from("0 0 0 caf"), 0xe9, 0x0a]),
                /^latin-1\.txt:1: scancode 'caf\\xe9' is not an integer$/],
            ["huge.txt", Buffer.alloc(16 * 1024 * 1024 + 1, "0"),
                /huge\.txt: is 16777217 bytes; an input script this page opens is at most 16777216/],
        ];
        for (const [name, content, message] of files) {
            await page.setInputFiles("#open-flight",
                { name, mimeType: "text/plain", buffer: Buffer.from(content) });
            await page.waitForFunction((expected) =>
                document.getElementById("flight-message").textContent.startsWith(expected),
            name);
            const seen = await page.evaluate(() => ({
                message: document.getElementById("flight-message").textContent,
                flight: document.body.dataset.flight,
                state: document.body.dataset.state,
            }));
            assert.match(seen.message, message, name);
            assert.deepEqual([seen.flight, seen.state], ["live", "flying"], name);
            assert.ok(await messageInView(page), `${name}: the message is in view`);
            await page.evaluate(() => window.scrollTo(0, 0));
        }
        // A file that cannot be read (deleted since it was chosen, a folder dropped).
        await page.evaluate(() => {
            const transfer = new DataTransfer();
            transfer.items.add(new File(["0 0 0 0\n"], "gone.txt", { type: "text/plain" }));
            const [file] = transfer.files;
            const gone = () => Promise.reject(new DOMException("gone", "NotFoundError"));
            Object.assign(file, { arrayBuffer: gone, text: gone, stream: gone });
            const canvas = document.getElementById("screen");
            const files = [file];
            for (const type of ["dragover", "drop"]) {
                const event = new DragEvent(type, { dataTransfer: transfer, bubbles: true,
                    cancelable: true });
                Object.defineProperty(event.dataTransfer, "files", { value: files });
                canvas.dispatchEvent(event);
            }
        });
        await page.waitForFunction(() =>
            document.getElementById("flight-message").textContent.startsWith("gone.txt"));
        assert.equal(await page.evaluate(() =>
            document.getElementById("flight-message").textContent),
        "gone.txt: cannot be read (NotFoundError).");
        assert.equal(await advancesWithin(page, 2000), true, "the live flight goes on");
        assert.deepEqual(errors, []);
    } finally {
        await page.close();
    }
});
