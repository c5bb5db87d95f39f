// Prints each colour channel's PSNR of videos as Chromium and Firefox draw them, against the
// exact frames of the flight they record (--frames PASSES with the mouse still): one line per
// browser and video, "BROWSER VIDEO R G B". Used by scripts/bench-video.sh.
//
//   node video_channels.mjs FLIGHTCAP SCENE PASSES FPS VIDEO...
import { mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";

import { recordFlight } from "./flightcap_files.mjs";
import { serveFolder } from "./site_server.mjs";
import { browsers, channelPsnrs, drawFrames } from "./video_drawing.mjs";

const [flightcap, scene, passesText, fpsText, ...videos] = process.argv.slice(2);
const passes = Number(passesText);
const fps = Number(fpsText);
const sampleCount = 12;
const sampled = Array.from({ length: sampleCount },
    (_, i) => Math.round((i * (passes - 1)) / (sampleCount - 1)));

const folder = mkdtempSync(join(tmpdir(), "video-channels-"));
let server;
try {
    const exact = recordFlight(flightcap, scene, passes, sampled);
    videos.forEach((video, i) => symlinkSync(resolve(video), join(folder, `${i}-${basename(video)}`)));
    writeFileSync(join(folder, "index.html"), "<!doctype html><title>videos</title>\n");
    server = await serveFolder(folder);
    for (const { name, launch } of browsers) {
        const browser = await launch();
        try {
            for (const [i, video] of videos.entries()) {
                const shown = await drawFrames(browser, `${server.url}/index.html`,
                    `${server.url}/${i}-${basename(video)}`, sampled, fps);
                const psnrs = channelPsnrs(shown.pictures, exact);
                console.log(`${name} ${video} ${psnrs.map((p) => p.toFixed(2)).join(" ")}`);
            }
        } finally {
            await browser.close();
        }
    }
} finally {
    server?.close();
    rmSync(folder, { recursive: true, force: true });
}
