// Input scripts, the flight recorder's text form of a flight: one line a pass, four integers
// "h v buttons scancode" separated by blanks; empty lines and lines whose first word starts
// with # are skipped. The parser takes exactly what `flightcap --input` takes and words its
// complaints the same way ("NAME:LINE: ..."), so a file is good or bad in both places alike.

import { maxPasses, Readings } from "./flight_recording.js";

// Larger files are refused before they are read: a script of maxPasses passes of the widest
// lines ("-32768 -32768 65535 255") is under 8 MiB.
export const maxScriptBytes = 16 * 1024 * 1024;

export class ScriptError extends Error {}

const fields = [
    { name: "h", min: -32768n, max: 32767n },
    { name: "v", min: -32768n, max: 32767n },
    { name: "buttons", min: 0n, max: 65535n },
    { name: "scancode", min: 0n, max: 255n },
];

// The recorder reads its numbers as a C long (64 bits here): wider ones are not integers to it.
const longMin = -(2n ** 63n);
const longMax = 2n ** 63n - 1n;

// The blanks between words: space, tab, carriage return, vertical tab and form feed. Lines end
// at line feeds only.
const words = (line) => line.split(/[ \t\r\v\f]+/).filter((word) => word !== "");

// One optional plus sign, then what a C++ from_chars of a long takes: an optional minus and
// decimal digits.
function integerOf(word) {
    const digits = word.startsWith("+") ? word.slice(1) : word;
    if (!/^-?[0-9]+$/.test(digits)) {
        return null;
    }
    const value = BigInt(digits);
    return value < longMin || value > longMax ? null : value;
}

// The script's lines as Readings; throws ScriptError naming `name` and the line.
export function parseScript(text, name) {
    const readings = new Readings();
    const lines = text.split("\n");
    lines.forEach((line, index) => {
        const found = words(line);
        if (found.length === 0 || found[0].startsWith("#")) {
            return;
        }
        const where = `${name}:${index + 1}: `;
        if (found.length !== 4) {
            throw new ScriptError(`${where}expected four integers 'h v buttons scancode', ` +
                `found ${found.length} fields`);
        }
        const values = found.map((word, field) => {
            const { name: fieldName, min, max } = fields[field];
            const value = integerOf(word);
            if (value === null) {
                throw new ScriptError(`${where}${fieldName} '${word}' is not an integer`);
            }
            if (value < min || value > max) {
                throw new ScriptError(`${where}${fieldName} ${word} is outside ${min}..${max}`);
            }
            return Number(value);
        });
        readings.push(...values);
    });
    if (readings.length === 0) {
        throw new ScriptError(`${name}: holds no input line, so there is no pass to fly`);
    }
    return readings;
}

// The passes a run of the script makes, as flightcap flies them: up to the first pass whose
// scan code is 1, or every line with the last pass reading 1. Longer than the page replays is
// an error.
export function flightOfScript(readings, name) {
    let passes = readings.scanCodes.subarray(0, readings.length).indexOf(1) + 1;
    if (passes === 0) {
        passes = readings.length;
        readings.scanCodes[passes - 1] = 1;
    }
    readings.length = passes;
    if (passes > maxPasses) {
        throw new ScriptError(`${name}: flies ${passes} passes, and this page replays ` +
            `${maxPasses} at most`);
    }
    return readings;
}

export function formatScript(readings, program) {
    const lines = [`# h v buttons scancode: one line a pass, recorded on ${program}'s page`];
    for (let pass = 0; pass < readings.length; ++pass) {
        lines.push(readings.at(pass).join(" "));
    }
    return lines.join("\n") + "\n";
}
