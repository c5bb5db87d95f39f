// The recorder's videos as Chromium and Firefox draw them: a <video> element loads the MP4
// (H.264 RGB), the WebM (VP9 RGB) and the small MP4 (H.264 4:2:0, BT.601) of a short flight of
// every scene, reports the flight's size and duration, and draws sampled frames into a canvas;
// each colour channel of those frames must reach the mark against the exact frames.
//
// Needs FLIGHTCAP (the recorder) and FLIGHT_PROGRAMS in the environment; run_videos_e2e.sh sets
// the first, the test's definition the second.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { recordFlight } from "./flightcap_files.mjs";
import { serveFolder } from "./site_server.mjs";
import { browsers, channelPsnrs, drawFrames } from "./video_drawing.mjs";

const flightcap = process.env.FLIGHTCAP;
const passes = 35; // half a second at 70 frames a second: one sample run, the whole video
const sampled = [0, 11, 23, 34];
// Every program's scene, from the build's list (FLIGHT_PROGRAMS, its programs.json).
const scenes = JSON.parse(readFileSync(process.env.FLIGHT_PROGRAMS, "utf8")).map((p) => p.name);
const mark = 38;

// file, options, the mark each channel must reach as a browser draws it
const videos = [
    ["flight.mp4", [], mark],
    ["flight.webm", [], mark],
    // The small file keeps a quarter of the colour and loses checkerfly's blue texture (about
    // 25 dB): its lower mark catches a wrong, blank or miscoloured frame, not the texture.
    ["small.mp4", ["--bitrate", "2M"], 23],
];

let folder;
let server;
const exact = {};

before(async () => {
    assert.ok(flightcap, "FLIGHTCAP must be set");
    folder = mkdtempSync(join(tmpdir(), "flight-videos-"));
    for (const scene of scenes) {
        for (const [name, options] of videos) {
            execFileSync(flightcap, [scene, "--frames", String(passes), "--video",
                join(folder, `${scene}-${name}`), ...options], { stdio: "pipe" });
        }
        exact[scene] = recordFlight(flightcap, scene, passes);
    }
    writeFileSync(join(folder, "index.html"), "<!doctype html><title>videos</title>\n");
    server = await serveFolder(folder);
});

after(() => {
    server?.close();
    if (folder) {
        rmSync(folder, { recursive: true, force: true });
    }
});

for (const { name: browserName, launch } of browsers) {
    describe(browserName, () => {
        let browser;
        before(async () => {
            browser = await launch();
        });
        after(async () => {
            await browser?.close();
        });
        for (const scene of scenes) {
            for (const [name, , least] of videos) {
                test(`${scene} ${name}: every channel of the sampled frames`, async (t) => {
                    const shown = await drawFrames(browser, `${server.url}/index.html`,
                        `${server.url}/${scene}-${name}`, sampled, 70);
                    assert.equal(shown.width, 1600);
                    assert.equal(shown.height, 1200);
                    assert.ok(Math.abs(shown.duration - passes / 70) < 0.02,
                        `duration ${shown.duration}`);
                    const psnrs = channelPsnrs(shown.pictures, sampled.map((n) => exact[scene][n]));
                    const text = psnrs.map((p) => p.toFixed(1)).join(" / ");
                    t.diagnostic(`R/G/B ${text} dB`);
                    assert.ok(Math.min(...psnrs) >= least, `R/G/B ${text} dB, under ${least}`);
                });
            }
        }
    });
}
