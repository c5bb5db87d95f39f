// The recorder's videos in headless Chromium: a <video> element loads the MP4 (H.264) and the
// WebM (VP9) from a web server, reports the flight's size and duration, and draws its first
// frame: the recorder's first frame, but for the coding's small losses.
//
// Needs FLIGHTCAP (the recorder) in the environment; run_videos_e2e.sh sets it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { launchChromium } from "./browser.mjs";
import { frameBytes, recordFlight } from "./recorder.mjs";
import { serveFolder } from "./site_server.mjs";

const flightcap = process.env.FLIGHTCAP;
const passes = 35;  // half a second at 70 frames a second

let folder;
let server;
let browser;
let firstFrame;

before(async () => {
    assert.ok(flightcap, "FLIGHTCAP must be set");
    folder = mkdtempSync(join(tmpdir(), "flight-videos-"));
    for (const name of ["flight.mp4", "flight.webm"]) {
        execFileSync(flightcap, ["checkerfly", "--frames", String(passes), "--video",
            join(folder, name)], { stdio: "pipe" });
    }
    writeFileSync(join(folder, "index.html"), "<!doctype html><title>videos</title>\n");
    firstFrame = recordFlight(flightcap, "checkerfly", passes)[0];
    server = await serveFolder(folder);
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    server?.close();
    if (folder) {
        rmSync(folder, { recursive: true, force: true });
    }
});

// Loads the video, shows its first frame, and returns what the element reports and that frame
// drawn at its own size, sampled at the centre of each screen pixel's 5 x 6 block (as RGBA).
async function playFirstFrame(name) {
    const page = await browser.newPage();
    try {
        await page.goto(`${server.url}/index.html`);
        const shown = await page.evaluate(async (source) => {
            const video = document.createElement("video");
            video.muted = true;
            video.preload = "auto";
            const failed = new Promise((_, reject) =>
                video.addEventListener("error", () =>
                    reject(new Error(`media error ${video.error?.code}: ${video.error?.message}`))),
            );
            const ready = new Promise((resolve) => video.addEventListener("loadeddata", resolve));
            video.src = source;
            document.body.append(video);
            await Promise.race([ready, failed]);
            const canvas = document.createElement("canvas");
            canvas.width = video.videoWidth;
            canvas.height = video.videoHeight;
            const context = canvas.getContext("2d");
            context.drawImage(video, 0, 0);
            const drawn = context.getImageData(0, 0, canvas.width, canvas.height).data;
            const bytes = new Uint8Array(320 * 200 * 4);
            for (let y = 0; y < 200; ++y) {
                for (let x = 0; x < 320; ++x) {
                    const from = ((6 * y + 3) * canvas.width + 5 * x + 2) * 4;
                    bytes.set(drawn.subarray(from, from + 4), (y * 320 + x) * 4);
                }
            }
            let text = "";
            for (let start = 0; start < bytes.length; start += 0x8000) {
                text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
            }
            return {
                width: video.videoWidth,
                height: video.videoHeight,
                duration: video.duration,
                pixels: btoa(text),
            };
        }, `${server.url}/${name}`);
        return { ...shown, pixels: Buffer.from(shown.pixels, "base64") };
    } finally {
        await page.close();
    }
}

function meanDifference(actual, expected) {
    let sum = 0;
    for (let pixel = 0; pixel < frameBytes; ++pixel) {
        for (let k = 0; k < 3; ++k) {
            sum += Math.abs(actual[4 * pixel + k] - expected[4 * pixel + k]);
        }
    }
    return sum / (3 * frameBytes);
}

for (const name of ["flight.mp4", "flight.webm"]) {
    test(`${name} loads, reports its duration and draws the first frame`, async () => {
        const shown = await playFirstFrame(name);
        assert.equal(shown.width, 1600);
        assert.equal(shown.height, 1200);
        assert.ok(Math.abs(shown.duration - passes / 70) < 0.02, `duration ${shown.duration}`);
        const difference = meanDifference(shown.pixels, firstFrame);
        // The coding costs about 5 levels of 255 on average (its chroma is a quarter of the
        // screen's); a blank, shifted or wrong frame differs by tens.
        assert.ok(difference < 8, `the drawn frame differs by ${difference} on average`);
    });
}
