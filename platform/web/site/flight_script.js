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

// The longest line, in UTF-8 bytes without its line feed.
export const maxLineBytes = 1024;

// The blanks between words: space, tab, carriage return, vertical tab and form feed. Lines end
// at line feeds only.
const words = (line) => line.split(/[ \t\r\v\f]+/).filter((word) => word !== "");

// At most one sign, + or -, then decimal digits: the one number form of flightcap.
function integerOf(word) {
    return /^[+-]?[0-9]+$/.test(word) ? BigInt(word) : null;
}

// A word as flightcap echoes it: control bytes, the bytes of non-ASCII characters and the
// backslash escaped ("\x1b"), and cut to 40 characters with "..." where longer.
const shownLimit = 40;
function shown(word) {
    const pieces = [];
    let length = 0;
    for (const byte of new TextEncoder().encode(word)) {
        const piece = byte === 0x5c ? "\\\\" : byte >= 0x20 && byte < 0x7f
            ? String.fromCharCode(byte) : "\\x" + byte.toString(16).padStart(2, "0");
        pieces.push(piece);
        length += piece.length;
        if (length > shownLimit) {
            break;
        }
    }
    if (length <= shownLimit) {
        return pieces.join("");
    }
    while (length > shownLimit - 3) {
        length -= pieces.pop().length;
    }
    return pieces.join("") + "...";
}

// The script's lines as Readings; throws ScriptError naming `name` and the line.
export function parseScript(text, name) {
    const readings = new Readings();
    const lines = text.split("\n");
    lines.forEach((line, index) => {
        const where = `${name}:${index + 1}: `;
        if (new TextEncoder().encode(line).length > maxLineBytes) {
            throw new ScriptError(`${where}a line longer than ${maxLineBytes} bytes`);
        }
        const found = words(line);
        if (found.length === 0 || found[0].startsWith("#")) {
            return;
        }
        if (found.length !== 4) {
            throw new ScriptError(`${where}expected four integers 'h v buttons scancode', ` +
                `found ${found.length} fields`);
        }
        const values = found.map((word, field) => {
            const { name: fieldName, min, max } = fields[field];
            const value = integerOf(word);
            if (value === null) {
                throw new ScriptError(`${where}${fieldName} '${shown(word)}' is not an integer`);
            }
            if (value < min || value > max) {
                throw new ScriptError(
                    `${where}${fieldName} ${shown(word)} is outside ${min}..${max}`);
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
