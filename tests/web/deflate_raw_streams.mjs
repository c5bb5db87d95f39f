// The browsers the page runs in compress and decompress "deflate-raw" streams; Node.js has them
// only from version 21.2 (Debian 12 has 18). Where Node.js lacks them, CompressionStream and
// DecompressionStream take "deflate-raw" from Node.js's own zlib, streamed as in the browser; every
// other format stays with Node.js's streams.
import { Duplex } from "node:stream";
import { createDeflateRaw, createInflateRaw } from "node:zlib";

function takesDeflateRaw(Stream) {
    try {
        new Stream("deflate-raw");
        return true;
    } catch {
        return false;
    }
}

function withDeflateRaw(Stream, createZlibStream) {
    return function DeflateRawCapable(format) {
        return format === "deflate-raw" ? Duplex.toWeb(createZlibStream()) : new Stream(format);
    };
}

if (!takesDeflateRaw(globalThis.CompressionStream)) {
    globalThis.CompressionStream = withDeflateRaw(globalThis.CompressionStream, createDeflateRaw);
}
if (!takesDeflateRaw(globalThis.DecompressionStream)) {
    globalThis.DecompressionStream = withDeflateRaw(globalThis.DecompressionStream, createInflateRaw);
}
