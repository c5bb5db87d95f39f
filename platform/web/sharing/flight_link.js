// A flight in a link's fragment: "#flight.1.PROGRAM.DATA", where 1 is the encoding's version,
// PROGRAM the page it was flown on and DATA the base64url (no padding) of the deflate-raw
// compressed body:
//
//   passes             varint, 1..maxPasses
//   h column           `passes` zigzag varints: each pass's horizontal count minus the one
//                      before (the first minus 0)
//   v column           the same for the vertical counts
//   buttons column     the same for the button masks
//   scancode column    the same for the keyboard bytes
//   check              CRC-32 (as in zip and PNG) of every byte before it, 4 bytes little-endian
//
// A varint is 7 bits a byte, low bits first, the top bit set on every byte but the last; zigzag
// maps 0, -1, 1, -2, ... to 0, 1, 2, 3, .... Steady steering and held buttons are runs of zero
// differences, which deflate packs to almost nothing. The fragment never reaches a server.
//
// Decoding checks every limit before the work it bounds: the fragment's length before base64,
// the unpacked size while inflating, the pass count before the columns.

import { maxPasses, Readings } from "./flight_recording.js";

export const linkVersion = 1;

// Chromium takes addresses up to 2 MiB; a longer link could not be opened anyway.
export const maxFragmentLength = 2 * 1024 * 1024;
// Every value fits in 3 varint bytes (zigzag of a difference of two 16-bit values < 2^21).
export const maxBodyBytes = 3 + 4 * 3 * maxPasses + 4;

export class LinkError extends Error {
    // `program`: where the link names another program of this site, that program.
    constructor(message, program = null) {
        super(message);
        this.program = program;
    }
}

const columns = ["horizontal", "vertical", "buttons", "scanCodes"];

const crcTable = Uint32Array.from({ length: 256 }, (_, byte) => {
    let value = byte;
    for (let bit = 0; bit < 8; ++bit) {
        value = value & 1 ? 0xedb88320 ^ (value >>> 1) : value >>> 1;
    }
    return value;
});

export function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes) {
        crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    }
    return (crc ^ 0xffffffff) >>> 0;
}

class ByteWriter {
    constructor() {
        this.bytes = new Uint8Array(1024);
        this.length = 0;
    }

    byte(value) {
        if (this.length === this.bytes.length) {
            const grown = new Uint8Array(this.length * 2);
            grown.set(this.bytes);
            this.bytes = grown;
        }
        this.bytes[this.length++] = value;
    }

    varint(value) {
        while (value >= 0x80) {
            this.byte((value & 0x7f) | 0x80);
            value >>>= 7;
        }
        this.byte(value);
    }

    written() {
        return this.bytes.subarray(0, this.length);
    }
}

const zigzag = (difference) => (difference < 0 ? -2 * difference - 1 : 2 * difference);
const unzigzag = (value) => (value & 1 ? -(value + 1) / 2 : value / 2);

export function encodeBody(readings) {
    const writer = new ByteWriter();
    writer.varint(readings.length);
    for (const name of columns) {
        const column = readings[name];
        let previous = 0;
        for (let pass = 0; pass < readings.length; ++pass) {
            writer.varint(zigzag(column[pass] - previous));
            previous = column[pass];
        }
    }
    const check = crc32(writer.written());
    for (let shift = 0; shift < 32; shift += 8) {
        writer.byte((check >>> shift) & 0xff);
    }
    return writer.written();
}

const damaged = (what) => new LinkError(`This link is damaged: ${what}.`);
const cutShort = () =>
    damaged("its flight does not unpack; it may have been cut short when copied");

export function decodeBody(bytes) {
    if (bytes.length < 5) {
        throw damaged("its flight is too short to hold a pass");
    }
    const content = bytes.subarray(0, bytes.length - 4);
    const stored = new DataView(bytes.buffer, bytes.byteOffset + content.length, 4);
    if (stored.getUint32(0, true) !== crc32(content)) {
        throw damaged("its flight fails its check (a character was changed or lost)");
    }
    let at = 0;
    const varint = () => {
        let value = 0;
        for (let shift = 0; shift <= 14; shift += 7) {
            if (at >= content.length) {
                throw damaged("its flight ends inside a pass");
            }
            const byte = content[at++];
            value += (byte & 0x7f) * 2 ** shift;
            if ((byte & 0x80) === 0) {
                return value;
            }
        }
        throw damaged("its flight holds a number wider than any reading");
    };
    const passes = varint();
    if (passes < 1 || passes > maxPasses) {
        throw damaged(`it claims ${passes} passes, and a flight has 1..${maxPasses}`);
    }
    const readings = new Readings();
    readings.allocate(passes);
    readings.length = passes;
    for (const name of columns) {
        const column = readings[name];
        let previous = 0;
        for (let pass = 0; pass < passes; ++pass) {
            const value = previous + unzigzag(varint());
            column[pass] = value;
            if (column[pass] !== value) {
                throw damaged(`pass ${pass}'s ${name} reading is out of its range`);
            }
            previous = value;
        }
    }
    if (at !== content.length) {
        throw damaged("its flight has bytes past its last pass");
    }
    return readings;
}

// base64url without padding, the alphabet of RFC 4648 section 5.
function toBase64Url(bytes) {
    let text = "";
    for (let start = 0; start < bytes.length; start += 0x8000) {
        text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
    }
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) {
        throw damaged("its flight holds characters that no shared flight holds");
    }
    if (text.length % 4 === 1) {
        throw cutShort();  // no base64 text has this length
    }
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    return Uint8Array.from(binary, (character) => character.charCodeAt(0));
}

// Feeds `bytes` into a compression stream; its reader gives the result.
function feed(bytes, stream) {
    const writing = (async () => {
        const writer = stream.writable.getWriter();
        await writer.write(bytes);
        await writer.close();
    })();
    writing.catch(() => {});  // the reader sees the same failure
    return { reader: stream.readable.getReader(), writing };
}

async function deflate(bytes) {
    const { reader, writing } = feed(bytes, new CompressionStream("deflate-raw"));
    const chunks = [];
    for (let read = await reader.read(); !read.done; read = await reader.read()) {
        chunks.push(read.value);
    }
    await writing;
    return join(chunks);
}

// The packed bytes go into the decompressor a slice at a time, each once the one before is
// unpacked and counted: deflate unpacks at most about 1032 bytes from one, so a slice never
// holds more than about a megabyte unpacked, and a link of zeros that would unpack to
// gigabytes is refused at the limit, having unpacked little more than it.
export const inflateSliceBytes = 1024;

// Stops as soon as the output passes `limit` bytes, so a small link cannot unpack to a huge one.
async function inflate(bytes, limit) {
    const stream = new DecompressionStream("deflate-raw");
    const writer = stream.writable.getWriter();
    const reader = stream.readable.getReader();
    const chunks = [];
    let total = 0;
    let over = false;
    const reading = (async () => {
        for (let read = await reader.read(); !read.done; read = await reader.read()) {
            total += read.value.length;
            if (total > limit) {
                over = true;
                reader.cancel().catch(() => {});
                return;
            }
            chunks.push(read.value);
        }
    })();
    reading.catch(() => {});  // seen below, after the writing
    try {
        for (let at = 0; at < bytes.length && !over; at += inflateSliceBytes) {
            await writer.ready;
            await writer.write(bytes.subarray(at, at + inflateSliceBytes));
        }
        if (!over) {
            await writer.close();
        }
    } catch {
        // the reading sees the same failure, or stopped at the limit
    }
    try {
        await reading;
    } catch {
        throw cutShort();
    }
    if (over) {
        writer.abort().catch(() => {});
        throw damaged(`its flight unpacks to more than ${limit} bytes, the most a ` +
            "flight of the longest length needs");
    }
    return join(chunks);
}

function join(chunks) {
    const joined = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) {
        joined.set(chunk, at);
        at += chunk.length;
    }
    return joined;
}

// The fragment (without "#") that carries `readings` flown on `program`'s page.
export async function encodeFlight(program, readings) {
    const data = toBase64Url(await deflate(encodeBody(readings)));
    return `flight.${linkVersion}.${program}.${data}`;
}

// The flight in `fragment` (without "#") for the page of `program`, one of the site's
// `sitePrograms`; throws LinkError.
export async function decodeFlight(fragment, program, sitePrograms = [program]) {
    if (fragment.length > maxFragmentLength) {
        throw new LinkError(`This link is ${fragment.length} characters long; a shared ` +
            `flight is at most ${maxFragmentLength}.`);
    }
    const parts = /^flight\.([0-9]{1,6})\.([a-z0-9]{1,32})\.(.*)$/s.exec(fragment);
    if (parts === null) {
        throw new LinkError("This link's #… part is not a shared flight, so there is nothing " +
            "to replay.");
    }
    const [, version, linkProgram, data] = parts;
    if (Number(version) !== linkVersion) {
        throw new LinkError(`This link holds a flight in encoding version ${Number(version)}; ` +
            `this page reads version ${linkVersion}.`);
    }
    if (linkProgram !== program) {
        if (sitePrograms.includes(linkProgram)) {
            throw new LinkError(`This link holds a flight of ${linkProgram}, and this is ` +
                `${program}'s page.`, linkProgram);
        }
        throw new LinkError(`This link names "${linkProgram}", which is no program of this site.`);
    }
    return decodeBody(await inflate(fromBase64Url(data), maxBodyBytes));
}
