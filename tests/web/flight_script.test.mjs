// The page's input-script parser against the flight recorder's own: for every script of the
// table both accept the same passes or refuse it with the same message. Needs FLIGHTCAP.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";

import { FlightRecorder, maxPasses, Readings }
    from "../../platform/web/sharing/flight_recording.js";
import {
    flightOfScript, formatScript, parseScript, ScriptError,
} from "../../platform/web/sharing/flight_script.js";

const flightcap = process.env.FLIGHTCAP;
const encoder = new TextEncoder();
const folder = mkdtempSync(join(tmpdir(), "flight-script-"));
after(() => rmSync(folder, { recursive: true, force: true }));

const scripts = {
    plain: "1 2 3 4\n-5 -6 7 8\n",
    "no final newline": "1 2 3 4\n0 0 0 1",
    "blanks of every kind": " \t1\v2\f3\r4 \r\n\t\n",
    comments: "# a comment\n  #indented\n#\n1 1 1 1\n",
    "plus signs": "+1 +0 +65535 +255\n",
    "plus then minus": "+-1 0 0 0\n",
    "edges of the ranges": "-32768 32767 0 0\n32767 -32768 65535 255\n",
    "leading zeros": "007 -0 0000 01\n",
    "word after a comment mark inside": "1 2 3 4 #five\n",
    "three fields": "1 2 3\n",
    "five fields": "1 2 3 4 5\n",
    "bad line later": "0 0 0 0\n\n0 0 0 0\n0 0 x 0\n",
    "h too large": "32768 0 0 0\n",
    "v too small": "0 -32769 0 0\n",
    "negative buttons": "0 0 -1 0\n",
    "scancode 256": "0 0 0 256\n",
    "wider than a long": "0 0 0 99999999999999999999\n",
    "a long, but out of range": "9223372036854775807 0 0 0\n",
    "hexadecimal": "0x10 0 0 0\n",
    "a fraction": "1.5 0 0 0\n",
    "a lone sign": "- 0 0 0\n",
    "a lone plus": "+ 0 0 0\n",
    "two plus signs": "++1 0 0 0\n",
    "only comments": "# nothing\n\n",
    empty: "",
    "non-breaking space is no blank": "1\u00a02 3 4\n",
    "a control byte and a backslash echoed escaped": "\u001b[31m\\ 0 0 0\n",
    "a long word cut": "0 0 0 " + "9".repeat(60) + "x\n",
    "a line of 1024 bytes": "0 0 0 0" + " ".repeat(1017) + "\n",
    "a line of 1025 bytes": "0 0 0 0" + " ".repeat(1018) + "\n",
    // Bytes as they stand in a file: a byte order mark is no blank and no part of a number, and
    // a byte that is not UTF-8 is echoed as that byte.
    "a UTF-8 byte order mark": Uint8Array.of(0xef, 0xbb, 0xbf, ...encoder.encode("0 0 0 0\n")),
    "a byte order mark after a comment": Uint8Array.of(...encoder.encode("# x\n"), 0xef, 0xbb,
        0xbf, ...encoder.encode("1 0 0 0\n")),
    "a Latin-1 byte": Uint8Array.of(...encoder.encode("0 0 0 caf"), 0xe9, 0x0a),
    "a Latin-1 byte in a comment": Uint8Array.of(...encoder.encode("# caf"), 0xe9,
        ...encoder.encode("\n1 2 3 4\n")),
    "a lone UTF-8 continuation byte": Uint8Array.of(...encoder.encode("0 "), 0x80,
        ...encoder.encode(" 0 0\n")),
};

// The lines flightcap reads, from its --hash output (one line a pass) and its message.
function flightcapView(name, text) {
    const path = join(folder, name.replace(/[^a-z]+/g, "-") + ".txt");
    writeFileSync(path, text);
    try {
        const out = execFileSync(flightcap, ["checkerfly", "--input", path, "--hash"],
            { stdio: "pipe" });
        return { passes: out.toString().trim().split("\n").length };
    } catch (failure) {
        return { message: failure.stderr.toString().trim().replace(/^flightcap: /, ""), path };
    }
}

test("the page takes each script exactly as flightcap does", { skip: !flightcap }, () => {
    for (const [name, text] of Object.entries(scripts)) {
        const expected = flightcapView(name, text);
        let actual;
        try {
            actual = { passes: flightOfScript(parseScript(text, expected.path), "x").length };
        } catch (error) {
            assert.ok(error instanceof ScriptError, `${name}: ${error}`);
            actual = { message: error.message, path: expected.path };
        }
        assert.deepEqual(actual, expected, name);
    }
});

// Where a flight ends: by the table of scan_codes.test.mjs.
test("parsed values", () => {
    const parsed = parseScript(scripts["edges of the ranges"], "edges");
    assert.deepEqual(parsed.toArray(), [[-32768, 32767, 0, 0], [32767, -32768, 65535, 255]]);
});

test("a flight longer than the page replays is refused", () => {
    const text = "0 0 0 0\n".repeat(maxPasses + 1);
    assert.throws(() => flightOfScript(parseScript(text, "long.txt"), "long.txt"),
        { message: `long.txt: flies ${maxPasses + 1} passes, and this page replays ` +
            `${maxPasses} at most` });
});

test("a formatted script parses back to the same readings", () => {
    const readings = Readings.from([[-32768, 32767, 65535, 255], [0, 0, 0, 0], [3, -4, 5, 1]]);
    const text = formatScript(readings, "mazewalk");
    assert.match(text, /^# h v buttons scancode: one line a pass, recorded on mazewalk's page\n/);
    assert.deepEqual(parseScript(text, "back").toArray(), readings.toArray());
});

test("the recorder keeps every pass up to its bound, and says so once", () => {
    let fullCalls = 0;
    const recorder = new FlightRecorder(() => ++fullCalls);
    const pass = (h, v, buttons, scanCode) => recorder.passRead([h, v, buttons, scanCode]);
    pass(1, -1, 2, 30);
    pass(-32768, 32767, 7, 158);
    assert.deepEqual(recorder.readings.toArray(), [[1, -1, 2, 30], [-32768, 32767, 7, 158]]);

    for (let k = recorder.readings.length; k < maxPasses + 10; ++k) {
        pass(k % 100, 0, 0, 0);
    }
    assert.equal(recorder.readings.length, maxPasses);
    assert.equal(recorder.full, true);
    assert.equal(fullCalls, 1, "the bound is announced once");
    assert.deepEqual(recorder.readings.at(maxPasses - 1), [(maxPasses - 1) % 100, 0, 0, 0]);
});
