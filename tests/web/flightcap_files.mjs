// Running flightcap with --raw and reading what it writes, as the RGBA bytes a canvas holds.
// A --raw folder holds palette.bin, the 256 palette entries as the VGA DAC takes them (R, G, B of
// 6 bits each, one byte apiece), and frames.bin, every pass's 320 x 200 palette indices, one
// frame after another. A platform shows each entry widened to 8 bits as the DAC's output does:
// the six bits, then their top two again, so 0 stays 0 and 63 becomes 255.
import { execFileSync } from "node:child_process";
import {
    closeSync, fstatSync, mkdtempSync, openSync, readFileSync, readSync, rmSync, writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const frameBytes = 320 * 200;

const widened = (value) => (value << 2) | (value >> 4);

// The frames of a flight as RGBA through the program's palette: every frame, or those of the
// passes listed in `passes` (a long flight need not be held whole). `readings` are the lines of
// an input script ([h, v, buttons, scanCode] per pass), a script file's path, or a number of
// passes with the mouse still.
export function recordFlight(flightcap, program, readings, passes = null) {
    const folder = mkdtempSync(join(tmpdir(), "flight-web-"));
    try {
        let inputOptions = ["--frames", String(readings)];
        if (typeof readings === "string") {
            inputOptions = ["--input", readings];
        } else if (Array.isArray(readings)) {
            const script = join(folder, "input.txt");
            writeFileSync(script, readings.map((reading) => reading.join(" ")).join("\n") + "\n");
            inputOptions = ["--input", script];
        }
        const raw = join(folder, "raw");
        execFileSync(flightcap, [program, ...inputOptions, "--raw", raw], { stdio: "pipe" });
        return readRgbaFrames(raw, passes);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

function readRgbaFrames(raw, passes) {
    const palette = readFileSync(join(raw, "palette.bin"));
    const colourBytes = new Uint8Array(256 * 4).fill(255);
    for (let entry = 0; entry < 256; ++entry) {
        for (let k = 0; k < 3; ++k) {
            colourBytes[4 * entry + k] = widened(palette[3 * entry + k]);
        }
    }
    // Whole RGBA pixels at a time: the bytes keep their order whatever the machine's.
    const colours = new Uint32Array(colourBytes.buffer);
    const frames = openSync(join(raw, "frames.bin"), "r");
    try {
        const count = Math.floor(fstatSync(frames).size / frameBytes);
        const wanted = passes ?? Array.from({ length: count }, (_, k) => k);
        const indices = Buffer.alloc(frameBytes);
        return wanted.map((pass) => {
            if (!(pass >= 0 && pass < count)) {
                throw new RangeError(`pass ${pass} asked for; the flight has ${count}`);
            }
            readSync(frames, indices, 0, frameBytes, pass * frameBytes);
            const rgba = new Uint32Array(frameBytes);
            for (let pixel = 0; pixel < frameBytes; ++pixel) {
                rgba[pixel] = colours[indices[pixel]];
            }
            return Buffer.from(rgba.buffer);
        });
    } finally {
        closeSync(frames);
    }
}

// Where two RGBA frames first differ, for a failure message; null when they are equal.
export function firstDifference(actual, expected) {
    if (actual.length !== expected.length) {
        return `${actual.length} bytes, expected ${expected.length}`;
    }
    const index = actual.findIndex((byte, offset) => byte !== expected[offset]);
    if (index < 0) {
        return null;
    }
    const pixel = Math.floor(index / 4);
    const at = (frame) => Array.from(frame.subarray(pixel * 4, pixel * 4 + 4)).join(",");
    const where = `(${pixel % 320}, ${Math.floor(pixel / 320)})`;
    return `pixel ${where} is ${at(actual)}, expected ${at(expected)}`;
}
