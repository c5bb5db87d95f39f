// The flight link encoding: flights come back exactly, the fixed set of flights stays within
// the link budget, and every kind of bad fragment is refused with its own message.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { test } from "node:test";
import { constants as zlibConstants, createInflateRaw } from "node:zlib";

import "./deflate_raw_streams.mjs";
import {
    crc32, decodeBody, decodeFlight, encodeBody, encodeFlight, inflateSliceBytes, maxBodyBytes,
    maxFragmentLength,
} from "../../platform/web/sharing/flight_link.js";
import { maxPasses, Readings } from "../../platform/web/sharing/flight_recording.js";
import { linkBudget, sampleFlights } from "./link_sizes.mjs";

const sameReadings = (actual, expected) =>
    assert.deepEqual(actual.toArray(), expected.toArray());

test("flights come back exactly, the extremes of every reading included", async () => {
    const extremes = Readings.from([
        [-32768, 32767, 65535, 255], [32767, -32768, 0, 0], [0, 0, 0, 1], [-1, 1, 7, 129],
    ]);
    const flights = [extremes, Readings.from([[0, 0, 0, 0]]), sampleFlights()[2].readings(60)];
    for (const readings of flights) {
        sameReadings(await decodeFlight(await encodeFlight("mazewalk", readings), "mazewalk"),
            readings);
    }
});

test("the body's layout: pass count, four columns of zigzag differences, CRC-32", () => {
    const body = encodeBody(Readings.from([[1, -1, 0, 30], [1, -2, 2, 0]]));
    // 2 passes; h +1 +0; v -1 -1; buttons 0 +2; scancode +30 -30.
    const content = [2, 2, 0, 1, 1, 0, 4, 60, 59];
    assert.deepEqual(Array.from(body.subarray(0, -4)), content);
    assert.equal(new DataView(body.buffer, body.byteOffset).getUint32(content.length, true),
        crc32(Uint8Array.from(content)));
    assert.equal(crc32(new TextEncoder().encode("123456789")), 0xcbf43926);
});

test("sample flights of 60 s need at most 8 KB of link", async () => {
    for (const flight of sampleFlights()) {
        const fragment = await encodeFlight("checkerfly", flight.readings(60));
        const link = `http://127.0.0.1:8000/checkerfly.html#${fragment}`;
        assert.ok(link.length <= linkBudget, `${flight.name}: ${link.length} characters`);
    }
});

async function deflated(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}
const base64Url = (bytes) => Buffer.from(bytes).toString("base64url");
const withCheck = (content) => {
    const body = new Uint8Array(content.length + 4);
    body.set(content);
    new DataView(body.buffer).setUint32(content.length, crc32(content), true);
    return body;
};

test("bad fragments are refused with a message that says what is wrong", async () => {
    const good = await encodeFlight("checkerfly", sampleFlights()[2].readings(5));
    const data = good.split(".")[3];
    const middle = Math.floor(data.length / 2);
    const changed = data.slice(0, middle) + (data[middle] === "A" ? "B" : "A") +
        data.slice(middle + 1);
    const bomb = base64Url(await deflated(new Uint8Array(maxBodyBytes + 1)));
    const cases = [
        ["foreign", "section-2", /not a shared flight/],
        ["no data part", "flight.1.checkerfly", /not a shared flight/],
        ["newer version", `flight.2.checkerfly.${data}`,
            /encoding version 2; this page reads version 1/],
        ["other program", `flight.1.plasmafly.${data}`, /flight of plasmafly, and this is/],
        ["unknown program", `flight.1.doom.${data}`, /"doom", which is no program/],
        ["truncated", `flight.1.checkerfly.${data.slice(0, middle)}`, /does not unpack|check/],
        ["empty data", "flight.1.checkerfly.", /does not unpack|too short/],
        ["one character changed", `flight.1.checkerfly.${changed}`, /does not unpack|check/],
        ["a character outside base64url", `flight.1.checkerfly.${data}+`, /characters/],
        ["too long", `flight.1.checkerfly.${"A".repeat(maxFragmentLength)}`,
            new RegExp(`characters long; a shared flight is at most ${maxFragmentLength}`)],
        ["unpacks too far", `flight.1.checkerfly.${bomb}`, /unpacks to more than/],
    ];
    // A site of two programs: a link of the other is sent on to its page.
    const site = ["checkerfly", "plasmafly"];
    for (const [name, fragment, message] of cases) {
        await assert.rejects(decodeFlight(fragment, "checkerfly", site), message, name);
    }
    const otherProgram = await decodeFlight(`flight.1.plasmafly.${data}`, "checkerfly", site)
        .catch((error) => error);
    assert.equal(otherProgram.program, "plasmafly", "names the page that replays it");
});

test("a link is unpacked a slice at a time, and no more is fed once it unpacks too far",
    async () => {
        // A decompressor unpacks each chunk written to it whole (the browsers' do): the link
        // must reach it in slices, or 2 MB of zeros would unpack to gigabytes before the
        // limit is checked.
        const bomb = base64Url(await deflated(new Uint8Array(64 * 1024 * 1024)));
        const Real = globalThis.DecompressionStream;
        const chunks = [];
        globalThis.DecompressionStream = function BrowserLike() {
            const inflater = createInflateRaw();
            const unpacked = [];
            inflater.on("data", (piece) => unpacked.push(new Uint8Array(piece)));
            const handOver = (controller) => {
                for (const piece of unpacked.splice(0)) {
                    controller.enqueue(piece);
                }
            };
            return new TransformStream({
                transform(chunk, controller) {
                    chunks.push(chunk.length);
                    inflater.write(chunk);
                    return new Promise((resolve) => inflater.flush(zlibConstants.Z_SYNC_FLUSH,
                        () => resolve(handOver(controller))));
                },
                flush(controller) {
                    return new Promise((resolve) => {
                        inflater.end(() => resolve(handOver(controller)));
                    });
                },
            });
        };
        let fedAtRefusal = 0;
        try {
            await assert.rejects(decodeFlight(`flight.1.checkerfly.${bomb}`, "checkerfly"),
                /unpacks to more than/);
            fedAtRefusal = chunks.length;
            await new Promise((resolve) => setTimeout(resolve, 50));
        } finally {
            globalThis.DecompressionStream = Real;
        }
        assert.ok(Math.max(...chunks) <= inflateSliceBytes, `a chunk of ${Math.max(...chunks)}`);
        assert.equal(chunks.length, fedAtRefusal, "fed on after the refusal");
        assert.ok(chunks.length < bomb.length * 3 / 4 / inflateSliceBytes, "fed all of it");
    });

test("a body that passes its check is still held to the form", () => {
    const cases = [
        ["no pass", [0], /claims 0 passes/],
        ["too many passes", [0xff, 0xff, 0x7f], new RegExp(`1\\.\\.${maxPasses}`)],
        ["ends inside a pass", [2, 0, 0, 0], /ends inside a pass/],
        ["bytes past the last pass", [1, 0, 0, 0, 0, 9], /bytes past its last pass/],
        ["a value past 16 bits", [1, 0x80, 0x80, 0x04, 0, 0, 0], /horizontal reading is out/],
        ["a varint of four bytes", [1, 0x80, 0x80, 0x80, 0x01, 0, 0, 0], /wider than any/],
        ["a scan code past a byte", [1, 0, 0, 0, 0x80, 0x04], /scanCodes reading is out/],
    ];
    for (const [name, content, message] of cases) {
        assert.throws(() => decodeBody(withCheck(Uint8Array.from(content))), message, name);
    }
    assert.throws(() => decodeBody(Uint8Array.from([1, 0, 0, 0, 0, 1, 2, 3, 4])),
        /fails its check/);
});

test("the decoder of docs/web.md reads the page's links", async () => {
    const guide = readFileSync(new URL("../../docs/web.md", import.meta.url), "utf8");
    const [, decoder] = /## The link encoding[\s\S]*?```js\n([\s\S]*?)```/.exec(guide);
    const folder = mkdtempSync(join(tmpdir(), "guide-decoder-"));
    try {
        const module = join(folder, "decoder.mjs");
        writeFileSync(module, `${decoder}\nexport { readFlightLink };\n`);
        const { readFlightLink } = await import(pathToFileURL(module).href);
        const readings = sampleFlights()[2].readings(20);
        readings.push(-32768, 32767, 65535, 255);
        const link = `http://127.0.0.1/plasmafly.html#${await encodeFlight("plasmafly", readings)}`;
        assert.deepEqual(await readFlightLink(link),
            { program: "plasmafly", readings: readings.toArray() });
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});
