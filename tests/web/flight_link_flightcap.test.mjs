// `flightcap --link` against the page's encoder, on the same scripts: the link the recorder
// prints opens on the page's address for its program and unpacks, in the page's own decoder, to
// exactly the flight the page replays from that script (Node.js's own zlib packs a long flight
// into other bytes than the system's zlib, which Chromium shares: sharing.test.mjs holds the
// links byte for byte equal to Chromium's page); the table of flights both test suites
// read (tests/fixtures/flight_links.json) holds the page's bodies and links. Bad input gets one
// line and status 2. Needs FLIGHTCAP for the recorder's part.
import "./deflate_raw_streams.mjs";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";

import { decodeFlight, encodeBody, encodeFlight } from "../../platform/web/sharing/flight_link.js";
import { maxPasses, Readings } from "../../platform/web/sharing/flight_recording.js";
import {
    flightOfScript, formatScript, parseScript,
} from "../../platform/web/sharing/flight_script.js";
import { sampleFlights } from "./link_sizes.mjs";

const flightcap = process.env.FLIGHTCAP;
const table = JSON.parse(readFileSync(new URL("../fixtures/flight_links.json", import.meta.url)));
const folder = mkdtempSync(join(tmpdir(), "flight-link-"));
after(() => rmSync(folder, { recursive: true, force: true }));

const hex = (bytes) => Buffer.from(bytes).toString("hex");
const prefix = (fragment) => fragment.slice(0, fragment.lastIndexOf("."));

test("the table holds the page's bodies and links", async () => {
    for (const { name, program, readings, body, fragment } of table.cases) {
        const flight = Readings.from(readings);
        assert.equal(hex(encodeBody(flight)), body, name);
        assert.equal(prefix(await encodeFlight(program, flight)), prefix(fragment), name);
        assert.deepEqual((await decodeFlight(fragment, program)).toArray(), readings, name);
    }
});

function link(...args) {
    const run = spawnSync(flightcap, ["--link", ...args], { encoding: "utf8" });
    return { status: run.status, out: run.stdout, err: run.stderr };
}

// The scripts: the link tests' sample flights at 10 s and 60 s, and the table's flights, as a
// page downloads them (the first line names the program).
function scripts() {
    const list = [];
    sampleFlights().forEach((flight, index) => {
        for (const seconds of [10, 60]) {
            list.push({ name: `${flight.name}, ${seconds} s`, program: ["checkerfly", "plasmafly",
                "mazewalk"][index], readings: flight.readings(seconds) });
        }
    });
    for (const { name, program, readings } of table.cases) {
        list.push({ name, program, readings: Readings.from(readings) });
    }
    return list;
}

test("flightcap --link gives the page's link of each script", { skip: !flightcap },
    async (t) => {
    let sameBytes = 0;
    const all = scripts();
    for (const [index, { name, program, readings }] of all.entries()) {
        const text = formatScript(readings, program);
        const path = join(folder, `flight-${index}.txt`);
        writeFileSync(path, text);
        const replayed = flightOfScript(parseScript(text, path), path);
        const pages = await encodeFlight(program, replayed);

        const printed = link(path);
        assert.equal(printed.status, 0, `${name}: ${printed.err}`);
        assert.equal(printed.err, "", name);
        const address = `http://127.0.0.1:8000/${program}.html#`;
        assert.ok(printed.out.startsWith(address) && printed.out.endsWith("\n"), name);
        const fragment = printed.out.slice(address.length, -1);
        assert.equal(prefix(fragment), prefix(pages), name);
        assert.deepEqual((await decodeFlight(fragment, program)).toArray(), replayed.toArray(),
            name);
        sameBytes += fragment === pages ? 1 : 0;

        // The scene given, and another site: the same fragment.
        const other = link(path, "--site", "https://example.org/flights");
        assert.equal(other.out, `https://example.org/flights/${program}.html#${fragment}\n`,
            name);
    }
    // Deflate's bytes are the same where both sides' zlib picks the same matches.
    t.diagnostic(`${sameBytes} of ${all.length} links byte for byte the page's`);
});

test("bad input to --link: one line, status 2", { skip: !flightcap }, () => {
    const good = join(folder, "good.txt");
    writeFileSync(good,
        "# h v buttons scancode: one line a pass, recorded by flightcap\n1 0 0 0\n");
    const long = join(folder, "long.txt");
    writeFileSync(long, "0 0 0 0\n".repeat(maxPasses + 1));
    const cases = [
        ["no such script", [join(folder, "missing.txt")], /cannot open the input script/],
        ["a script that names no program", [good], /names no program on its first line/],
        ["too long, scene given", [long, "mazewalk"], /passes, and a link holds 1\.\.315000/],
        ["an ftp site", [good, "checkerfly", "--site", "ftp://example.org/"], /not an http/],
        ["a site with a query", [good, "checkerfly", "--site", "http://x/?a=1"], /query/],
        ["a site with a space", [good, "checkerfly", "--site", "http://x/a b/"], /cannot carry/],
        ["with an output", [good, "checkerfly", "--hash"], /nothing else/],
    ];
    for (const [name, args, message] of cases) {
        const run = link(...args);
        assert.equal(run.status, 2, name);
        assert.equal(run.out, "", name);
        assert.match(run.err, /^flightcap: [^\n]*\n$/, name);
        assert.match(run.err, message, name);
    }
});
