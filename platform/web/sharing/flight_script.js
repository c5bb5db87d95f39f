// Input scripts, the flight recorder's text form of a flight: one line a pass, four integers
// "h v buttons scancode" separated by blanks; empty lines and lines whose first word starts
// with # are skipped. The parser takes exactly what `flightcap --input` takes and words its
// complaints the same way ("NAME:LINE: ..."), so a file is good or bad in both places alike.

import { maxPasses, Readings } from "./flight_recording.js";
import { escPressCode } from "./scan_codes.js";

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

// The blanks between words: space, tab, carriage return, vertical tab and form feed. Lines end
// at line feeds only.
const words = (line) => line.split(/[ \t\r\v\f]+/).filter((word) => word !== "");

// The longest line the recorder reads, in bytes without its line feed.
const maxLineBytes = 1024;

// How the recorder echoes a word or a file name in a message: every byte outside printable
// ASCII (and the backslash) escaped; a word at most 40 characters, cut with "..." at the end, a
// file name whole, since the message must name the file.
const shownLimit = 40;
const cutMark = "...";
const encoder = new TextEncoder();

// The escapes of a file's bytes, or of a byte string (one character a byte, as the parser splits
// a file): every byte stands for itself, whether or not the bytes are UTF-8.
function byteEscapes(bytes) {
    return Array.from(bytes, (unit) => {
        const byte = typeof unit === "number" ? unit : unit.charCodeAt(0);
        if (byte === 0x5c) {
            return "\\\\";
        }
        if (byte >= 0x20 && byte < 0x7f) {
            return String.fromCharCode(byte);
        }
        return "\\x" + byte.toString(16).padStart(2, "0");
    });
}

function fitting(pieces) {
    const kept = [];
    let length = 0;
    for (const piece of pieces) {
        if (length > shownLimit) {
            break;
        }
        kept.push(piece);
        length += piece.length;
    }
    const cut = length > shownLimit;
    while (cut && length > shownLimit - cutMark.length) {
        length -= kept.pop().length;
    }
    return { kept, cut };
}

const escapes = (text) => byteEscapes(encoder.encode(text));

function shown(pieces) {
    const { kept, cut } = fitting(pieces);
    return kept.join("") + (cut ? cutMark : "");
}

export const shownText = (text) => shown(escapes(text));
const shownWord = (byteString) => shown(byteEscapes(byteString));

export const shownPath = (text) => escapes(text).join("");

// One optional sign, then decimal digits, as the recorder reads its numbers: null where there is
// no number, undefined past what a 64-bit signed integer holds (out of every range).
const int64Max = 2n ** 63n - 1n;

function integerOf(word) {
    if (!/^[+-]?[0-9]+$/.test(word)) {
        return null;
    }
    const magnitude = BigInt(/^[+-]/.test(word) ? word.slice(1) : word);
    if (magnitude > int64Max) {
        return undefined;
    }
    return word.startsWith("-") ? -magnitude : magnitude;
}

// A file's lines, each as a byte string: the recorder reads bytes, not characters, so a byte
// order mark or a byte that is not UTF-8 (Latin-1 text, say) is read and echoed byte for byte,
// exactly as there.
function* byteLines(bytes) {
    let start = 0;
    for (;;) {
        const end = bytes.indexOf(0x0a, start);
        const line = bytes.subarray(start, end === -1 ? bytes.length : end);
        yield line.length > maxLineBytes ? null : String.fromCharCode(...line);
        if (end === -1) {
            return;
        }
        start = end + 1;
    }
}

// The script's lines as Readings; throws ScriptError naming `name` and the line. The script is
// the file's bytes (a Uint8Array), or a string, taken as its UTF-8 bytes.
export function parseScript(script, name) {
    const bytes = typeof script === "string" ? encoder.encode(script) : script;
    const shownName = shownPath(name);
    const readings = new Readings();
    let index = 0;
    for (const line of byteLines(bytes)) {
        const where = `${shownName}:${++index}: `;
        if (line === null) {
            throw new ScriptError(`${where}a line longer than ${maxLineBytes} bytes`);
        }
        const found = words(line);
        if (found.length === 0 || found[0].startsWith("#")) {
            continue;
        }
        if (found.length !== 4) {
            throw new ScriptError(`${where}expected four integers 'h v buttons scancode', ` +
                `found ${found.length} fields`);
        }
        const values = found.map((word, field) => {
            const { name: fieldName, min, max } = fields[field];
            const value = integerOf(word);
            if (value === null) {
                throw new ScriptError(
                    `${where}${fieldName} '${shownWord(word)}' is not an integer`);
            }
            if (value === undefined || value < min || value > max) {
                throw new ScriptError(
                    `${where}${fieldName} ${shownWord(word)} is outside ${min}..${max}`);
            }
            return Number(value);
        });
        readings.push(...values);
    }
    if (readings.length === 0) {
        throw new ScriptError(`${shownName}: holds no input line, so there is no pass to fly`);
    }
    return readings;
}

// The passes a run of the script makes, as flightcap flies them: up to the first pass whose
// scan code is Esc's press code, or every line with the last pass reading it. Longer than the page replays is
// an error.
export function flightOfScript(readings, name) {
    let passes = readings.scanCodes.subarray(0, readings.length).indexOf(escPressCode) + 1;
    if (passes === 0) {
        passes = readings.length;
        readings.scanCodes[passes - 1] = escPressCode;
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

// A chosen or dropped file's bytes, as the parser reads them; rejects where the file cannot be
// read (gone since it was chosen, a folder).
export async function readFileBytes(file) {
    return new Uint8Array(await file.arrayBuffer());
}
