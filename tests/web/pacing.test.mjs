// The pages' pass clock in Chromium, with requestAnimationFrame replaced by stand-ins at 30, 60,
// 120 and 144 Hz: 70 passes a second on every display, flying and replaying a link, and every
// frame shown is exactly the recorder's frame of its pass.
//
// Needs SITE_DIR and FLIGHTCAP in the environment; run_e2e.sh sets both.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { before, test } from "node:test";

import { recordFlight } from "./flightcap_files.mjs";
import { browser, server, serveSiteInChromium } from "./served_site.mjs";
import { animationFramesAt, frameHash } from "./stand_ins.mjs";

const siteDir = process.env.SITE_DIR;
const flightcap = process.env.FLIGHTCAP;

// Seconds of display time each page flies: long enough for a steady figure.
const flightSeconds = 4;
// The tolerance of a loaded 2-core machine, which may drop refreshes; a page following the
// display (60 or 144 passes a second) is well outside it.
const tolerance = 0.1;

before(() => assert.ok(siteDir && flightcap, "SITE_DIR and FLIGHTCAP must be set"));
serveSiteInChromium(siteDir);

// Flies a page at `hertz` for flightSeconds of its display's time; returns the test hook's notes.
async function flyAt(program, hertz, query) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    try {
        await page.addInitScript(animationFramesAt(hertz));
        await page.goto(`${server.url}/${program}.html?test=watch${query}`);
        await page.waitForFunction(() => window.flightTest?.shows.length > 0 ||
            window.flightTest?.error);
        await page.waitForFunction((seconds) => {
            const shows = window.flightTest.shows;
            return window.flightTest.error || shows.at(-1)[1] - shows[0][1] >= seconds * 1000;
        }, flightSeconds, { timeout: 4 * flightSeconds * 1000 });
        const notes = await page.evaluate(() => ({
            error: window.flightTest.error,
            shows: window.flightTest.shows.slice(),
            readings: window.flightTest.readings.slice(),
        }));
        assert.equal(notes.error, null);
        assert.deepEqual(errors, []);
        return notes;
    } finally {
        await page.close();
    }
}

function passesPerSecond(shows) {
    const [firstPass, firstTime] = shows[0];
    const [lastPass, lastTime] = shows.at(-1);
    return ((lastPass - firstPass) * 1000) / (lastTime - firstTime);
}

// Every frame shown is the recorder's frame of that pass, with the mouse still.
function assertFramesExact(program, notes, what) {
    assert.ok(notes.readings.every((reading) => reading.every((value) => value === 0)),
        `${what}: the mouse and keyboard were still`);
    const passes = notes.shows.at(-1)[0] + 1;
    const hashes = recordFlight(flightcap, program, passes).map(frameHash);
    for (const [pass, , hash] of notes.shows) {
        assert.equal(hash, hashes[pass], `${what}: the frame shown for pass ${pass}`);
    }
    const order = notes.shows.map(([pass]) => pass);
    assert.ok(order.every((pass, index) => index === 0 || pass > order[index - 1]),
        `${what}: each frame shown is a later pass`);
}

const cases = [
    { hertz: 30, program: "checkerfly" },
    { hertz: 60, program: "plasmafly" },
    { hertz: 120, program: "mazewalk" },
    { hertz: 144, program: "checkerfly" },
];

test("70 passes a second at 30, 60, 120 and 144 Hz, every frame exact", async () => {
    const flights = await Promise.all(cases.map(({ hertz, program }) => flyAt(program, hertz, "")));
    cases.forEach(({ hertz, program }, index) => {
        const what = `${program} at ${hertz} Hz`;
        const rate = passesPerSecond(flights[index].shows);
        assert.ok(Math.abs(rate / 70 - 1) <= tolerance, `${what}: ${rate.toFixed(1)} passes a second`);
        assertFramesExact(program, flights[index], what);
        // Faster displays show some passes twice and most passes; slower ones leave passes
        // unshown. A loaded machine drops refreshes (a third of them at 120 Hz has been seen),
        // so the bound for the faster ones is loose.
        const shown = flights[index].shows.length;
        const drawn = flights[index].readings.length;
        if (hertz < 70) {
            assert.ok(shown < 0.9 * drawn, `${what}: ${shown} of ${drawn} passes shown`);
        } else {
            assert.ok(shown >= 0.5 * drawn, `${what}: ${shown} of ${drawn} passes shown`);
        }
    });
});

test("rate=display makes one pass per refresh, rate=N makes N a second", async () => {
    const [display, chosen] = await Promise.all([
        flyAt("plasmafly", 144, "&rate=display"),
        flyAt("mazewalk", 60, "&rate=25"),
    ]);
    const displayRate = passesPerSecond(display.shows);
    assert.ok(Math.abs(displayRate / 144 - 1) <= tolerance, `display at 144 Hz: ${displayRate}`);
    assertFramesExact("plasmafly", display, "rate=display");
    const chosenRate = passesPerSecond(chosen.shows);
    assert.ok(Math.abs(chosenRate / 25 - 1) <= tolerance, `rate=25 at 60 Hz: ${chosenRate}`);
    assertFramesExact("mazewalk", chosen, "rate=25");
});

test("a link replays at 70 passes a second on a 60 Hz display", async () => {
    // Four seconds of steering, ended by Esc, made into a link by the recorder's own encoder.
    const lines = Array.from({ length: 280 }, (_, pass) =>
        `${pass % 9 - 3} 0 ${pass % 7 === 0 ? 1 : 0} ${pass === 279 ? 1 : 0}`);
    const folder = mkdtempSync(join(tmpdir(), "replay-pace-"));
    let link;
    try {
        writeFileSync(join(folder, "flight.txt"), lines.join("\n") + "\n");
        link = execFileSync(flightcap, ["plasmafly", "--link", join(folder, "flight.txt")],
            { encoding: "utf8" }).trim();
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    try {
        await page.addInitScript(animationFramesAt(60));
        await page.goto(`${server.url}/plasmafly.html?test=watch#${link.split("#")[1]}`);
        await page.waitForFunction(() => window.flightTest?.state === "ended" ||
            window.flightTest?.error, null, { timeout: 30_000 });
        const shows = await page.evaluate(() => window.flightTest.shows.slice());
        const rate = passesPerSecond(shows);
        assert.ok(Math.abs(rate / 70 - 1) <= tolerance, `${rate.toFixed(1)} passes a second`);
    } finally {
        await page.close();
    }
});
