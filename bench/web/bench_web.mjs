// The page's pass against the native one, in one run: node bench_web.mjs SITE PASS_BENCH SCRIPT
// ROUNDS. SITE is a copy of the site with pass_bench.html, SCRIPT as flight.txt, and
// <program>.plain.simd.wasm, the SIMD module without asyncify; PASS_BENCH the native
// flight_pass_bench. Chromium and Firefox are started plainly on the bench page, which the bench's
// server drives (bench_server.mjs). Round by round, each program flies SCRIPT natively on the
// scalar path and as shipped, then on its page in each browser: as the page flies (suspended at
// every presentFrame), and the variants that show where its time goes. Every flight must end on
// the same frame. Prints the medians over the rounds, the ratios to the native scalar pass by CPU
// time and by wall-clock time (the browsers' passes are wall-clock), and the canvas's own cost.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";

import { serveBench, startBrowser } from "./bench_server.mjs";

// A failure is one line (the browsers are ended by bench_server.mjs on the way out).
process.on("uncaughtException", (error) => {
    console.error(`bench-web: ${error.message}`);
    process.exit(1);
});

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

const server = await serveBench(site);
const executables = {
    chromium: process.env.CHROMIUM ?? "/usr/bin/chromium",
    firefox: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
};
const browsers = Object.fromEntries(Object.entries(executables).map(([name, executable]) =>
    [name, startBrowser(name, executable, `${server.url}/pass_bench.html?browser=${name}`)]));
// A job that takes this long has stalled (a flight takes a second or two).
const jobLimit = 300_000;
async function job(browser, kind, module) {
    const what = `${browser}, ${kind} ${module ?? ""}`;
    let timer;
    const stalled = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: no answer`)), jobLimit);
    });
    const exited = browsers[browser].exit.then((status) => {
        const last = browsers[browser].stderr().trim().split("\n").at(-1);
        throw new Error(`${what}: the browser exited (${status})${last ? `: ${last}` : ""}`);
    });
    try {
        return await Promise.race([server.run(browser, { kind, module }), stalled, exited]);
    } finally {
        clearTimeout(timer);
    }
}

// The page's variants, in the order of the second table: what each leaves out of the page's pass.
const variants = [
    ["script palette", "the palette in the page's script instead of the module", "script palette"],
    ["unwound in a loop", "suspended at every frame, but resumed in a plain loop", "unwound"],
    ["no suspension", "in one go, never suspended (asyncify's code still in)", "sync"],
    ["no asyncify", "in one go, the module without asyncify", "sync"],
    ["no canvas", "in one go, the frame never put on the canvas", "no canvas"],
    ["promise integration", "suspended at every frame by JavaScript Promise Integration " +
        "instead of asyncify, the module without asyncify", "promising"],
];
const browserNames = ["chromium", "firefox"];
const times = {};  // program -> column -> [µs per pass, one per round]
const hashes = new Set();
const started = Date.now();
const loadBefore = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
// Round 0 is not counted: a browser's first flights after its start also compile the page's
// scripts and settle its caches (Firefox's first flight took twice the others').
for (let round = 0; round <= rounds; ++round) {
    for (const program of programs) {
        const row = (times[program] ??= {});
        const add = (column, micros) => round > 0 && (row[column] ??= []).push(micros);
        const expected = native(program, "scalar");
        add("native scalar", expected.cpu);
        add("native scalar, wall", expected.wall);
        const shipped = native(program, "shipped");
        add("native shipped", shipped.cpu);
        add("native shipped, wall", shipped.wall);
        const flights = [shipped];
        for (const browser of browserNames) {
            const page = await job(browser, "page", `${program}.simd.wasm`);
            add(browser, page.micros);
            flights.push(page);
            for (const [name, , kind] of variants) {
                const plain = name === "no asyncify" || name === "promise integration";
                const module = `${program}${plain ? ".plain" : ""}.simd.wasm`;
                const flight = await job(browser, kind, module);
                add(`${browser}, ${name}`, flight.unsupported ? NaN : flight.micros);
                if (!flight.unsupported) {
                    flights.push(flight);
                }
            }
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
for (const browser of browserNames) {
    display[browser] = await server.run(browser, { kind: "display", frames: 500 });
}
for (const browser of Object.values(browsers)) {
    await browser.close();
}
server.close();

const loadAfter = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(`${rounds} rounds of ${scriptText.trim().split("\n").length} passes in ` +
    `${((Date.now() - started) / 1000).toFixed(0)} s; load average ${loadBefore} before, ` +
    `${loadAfter} after; every flight ended on the same frame (${[...hashes].join(", ")})`);
const line = (cells) => console.log(`| ${cells.join(" | ")} |`);
const table = (header) => {
    line(header);
    line(header.map((_, i) => (i === 0 ? "---" : "---:")));
};
const at = (program, column) => median(times[program][column]);

console.log();
console.log("Medians of µs per pass; in brackets the ratio to the native scalar pass by CPU time, " +
    "then by wall-clock time. The browsers' passes are wall-clock.");
console.log();
table(["program", "native scalar, CPU", "native scalar, wall", "native shipped, CPU",
    "native shipped, wall", ...browserNames]);
const missed = { cpu: [], wall: [] };
for (const program of programs) {
    const cpu = at(program, "native scalar");
    const wall = at(program, "native scalar, wall");
    const ratios = (value) => `${value.toFixed(1)} (${(value / cpu).toFixed(2)} / ` +
        `${(value / wall).toFixed(2)})`;
    for (const browser of browserNames) {
        const value = at(program, browser);
        if (value > cpu) {
            missed.cpu.push(`${browser} ${program}`);
        }
        if (value > wall) {
            missed.wall.push(`${browser} ${program}`);
        }
    }
    line([program, cpu.toFixed(1), wall.toFixed(1), ratios(at(program, "native shipped")),
        ratios(at(program, "native shipped, wall")),
        ...browserNames.map((browser) => ratios(at(program, browser)))]);
}

console.log();
console.log("Where the page's time goes, µs per pass (medians; the ratio to the page's pass):");
for (const [name, meaning] of variants) {
    console.log(`- ${name}: ${meaning}`);
}
console.log();
table(["program", "browser", "page", ...variants.map(([name]) => name)]);
for (const program of programs) {
    for (const browser of browserNames) {
        const page = at(program, browser);
        line([program, browser, page.toFixed(1), ...variants.map(([name]) => {
            const value = at(program, `${browser}, ${name}`);
            return Number.isNaN(value) ? "n/a" : `${value.toFixed(1)} (${(value / page).toFixed(2)})`;
        })]);
    }
}
console.log();
for (const [browser, costs] of Object.entries(display)) {
    console.log(`${browser}: the picture put on the canvas ${costs.putOnly.toFixed(1)} µs a ` +
        `frame; with the script's palette loop before it ${costs.scriptLoop.toFixed(1)} µs`);
}
for (const [clock, names] of Object.entries(missed)) {
    const what = clock === "cpu" ? "CPU time" : "wall-clock time";
    console.log(names.length === 0
        ? `goal met (native by ${what}): the page's pass is at most the native scalar pass everywhere`
        : `goal not met (native by ${what}): the page's pass is above the native scalar pass ` +
          `for ${names.join(", ")}`);
}
