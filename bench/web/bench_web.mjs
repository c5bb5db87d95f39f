// The page's pass against the native one, in one run: node bench_web.mjs SITE PASS_BENCH SCRIPT
// ROUNDS. SITE is a copy of the site with pass_bench.html in it, and <program>.plain.simd.wasm,
// the SIMD module without asyncify; PASS_BENCH the native flight_pass_bench. Round by round, each
// program flies SCRIPT natively on the scalar path and as shipped, then on its page in Chromium
// and in Firefox: as the page flies (suspended at every presentFrame), with the palette in the
// page's script instead of the module, and in one go without suspending, with and without
// asyncify's code. Every flight must end on the same frame. Prints a table of medians over the
// rounds, the ratios to the native scalar pass, and the display's own costs.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { firefox } from "playwright-core";

import { launchChromium } from "./browser.mjs";
import { serveFolder } from "./site_server.mjs";

const [site, passBench, script, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText);
const programs = JSON.parse(readFileSync(`${site}/programs.json`, "utf8")).map((p) => p.name);
const scriptText = readFileSync(script, "utf8");

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function native(program, path) {
    const [cpu, wall, hash] = execFileSync(passBench, [program, path, script, "1"], {
        encoding: "utf8",
    }).trim().split(" ");
    return { cpu: Number(cpu), wall: Number(wall), hash };
}

const server = await serveFolder(site);
const browsers = {
    chromium: await launchChromium(),
    firefox: await firefox.launch({
        channel: "moz-firefox",
        executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
        headless: true,
    }),
};
const pages = {};
for (const [name, browser] of Object.entries(browsers)) {
    pages[name] = await browser.newPage();
    await pages[name].goto(`${server.url}/pass_bench.html`);
    await pages[name].waitForFunction(() => window.flyBench !== undefined);
}
const fly = (browser, module, palette = "module") => pages[browser].evaluate(
    ([module, text, palette]) => window.flyBench(module, text, palette),
    [module, scriptText, palette]);
const flySync = (browser, module) => pages[browser].evaluate(
    ([module, text]) => window.flySync(module, text), [module, scriptText]);
const flyUnwound = (browser, module) => pages[browser].evaluate(
    ([module, text]) => window.flyUnwound(module, text), [module, scriptText]);

const variants = ["script palette", "unwound in a loop", "no suspension", "no asyncify"];
const columns = ["native scalar", "native shipped", "chromium", "firefox",
    ...variants.flatMap((variant) => [`chromium, ${variant}`, `firefox, ${variant}`])];
const times = {};  // program -> column -> [µs per pass, one per round]
const hashes = new Set();
const started = Date.now();
for (let round = 0; round < rounds; ++round) {
    for (const program of programs) {
        const row = (times[program] ??= Object.fromEntries(columns.map((c) => [c, []])));
        const expected = native(program, "scalar");
        row["native scalar"].push(expected.cpu);
        const shipped = native(program, "shipped");
        row["native shipped"].push(shipped.cpu);
        const flights = [shipped];
        for (const browser of ["chromium", "firefox"]) {
            const page = await fly(browser, `${program}.simd.wasm`);
            row[browser].push(page.micros);
            const others = [
                await fly(browser, `${program}.simd.wasm`, "script"),
                await flyUnwound(browser, `${program}.simd.wasm`),
                await flySync(browser, `${program}.simd.wasm`),
                await flySync(browser, `${program}.plain.simd.wasm`),
            ];
            variants.forEach((variant, index) =>
                row[`${browser}, ${variant}`].push(others[index].micros));
            flights.push(page, ...others);
        }
        for (const flight of flights) {
            if (flight.hash !== expected.hash) {
                throw new Error(`${program}: a flight ended on frame ${flight.hash}, ` +
                    `the native scalar one on ${expected.hash}`);
            }
        }
        hashes.add(`${program} ${expected.hash}`);
    }
}
const display = {};
for (const browser of ["chromium", "firefox"]) {
    display[browser] = await pages[browser].evaluate(() => window.timeDisplay(500));
}
for (const browser of Object.values(browsers)) {
    await browser.close();
}
server.close();

const load = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(`${rounds} rounds of ${scriptText.trim().split("\n").length} passes in ` +
    `${((Date.now() - started) / 1000).toFixed(0)} s; load average ${load}; every flight ended ` +
    `on the same frame (${[...hashes].join(", ")})`);
console.log("medians of µs per pass (native: CPU time), and the ratio to the native scalar pass");
console.log();
const header = ["program", ...columns];
const line = (cells) => `| ${cells.join(" | ")} |`;
console.log(line(header));
console.log(line(header.map((_, i) => (i === 0 ? "---" : "---:"))));
let met = true;
for (const program of programs) {
    const scalar = median(times[program]["native scalar"]);
    const cells = columns.map((column) => {
        const value = median(times[program][column]);
        if (column === "chromium" || column === "firefox") {
            met &&= value <= scalar;
        }
        return column === "native scalar" ? value.toFixed(1)
            : `${value.toFixed(1)} (${(value / scalar).toFixed(2)})`;
    });
    console.log(line([program, ...cells]));
}
console.log();
for (const [browser, costs] of Object.entries(display)) {
    console.log(`${browser}: the picture put on the canvas ${costs.putOnly.toFixed(1)} µs a ` +
        `frame; with the script's palette loop before it ${costs.scriptLoop.toFixed(1)} µs`);
}
console.log(met ? "goal met: the page's pass is at most the native scalar pass everywhere"
    : "goal not met: the page's pass is above the native scalar pass somewhere");
