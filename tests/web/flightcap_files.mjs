// The flight recorder's view of a flight: its frames as the RGBA bytes a canvas shows.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const frameBytes = 320 * 200;

const widen = (value) => (value << 2) | (value >> 4);

// Every frame of a flight as RGBA through the program's palette: `readings` are the lines of an
// input script ([h, v, buttons, scanCode] per pass), a script file's path, or a number of passes
// with the mouse still.
export function recordFlight(flightcap, program, readings) {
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
        execFileSync(flightcap, [program, ...inputOptions, "--raw", folder], { stdio: "pipe" });
        const palette = readFileSync(join(folder, "palette.bin"));
        const frames = readFileSync(join(folder, "frames.bin"));
        const rgba = [];
        for (let start = 0; start < frames.length; start += frameBytes) {
            const frame = Buffer.alloc(frameBytes * 4);
            for (let pixel = 0; pixel < frameBytes; ++pixel) {
                const entry = frames[start + pixel] * 3;
                frame[pixel * 4] = widen(palette[entry]);
                frame[pixel * 4 + 1] = widen(palette[entry + 1]);
                frame[pixel * 4 + 2] = widen(palette[entry + 2]);
                frame[pixel * 4 + 3] = 255;
            }
            rgba.push(frame);
        }
        return rgba;
    } finally {
        rmSync(folder, { recursive: true, force: true });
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
