// The page compresses links with the browser's CompressionStream("deflate-raw"). Node.js before
// 21.2 (Debian 12 has 18) knows only "deflate" and "gzip" there: for the tests that run the
// page's modules in Node, the same raw deflate from node:zlib, in the same stream shape.
import { Duplex } from "node:stream";
import zlib from "node:zlib";

function takesDeflateRaw() {
    try {
        new CompressionStream("deflate-raw");
        return true;
    } catch {
        return false;
    }
}

if (!takesDeflateRaw()) {
    const NativeCompression = globalThis.CompressionStream;
    const NativeDecompression = globalThis.DecompressionStream;
    globalThis.CompressionStream = class {
        constructor(format) {
            return format === "deflate-raw" ? Duplex.toWeb(zlib.createDeflateRaw())
                : new NativeCompression(format);
        }
    };
    globalThis.DecompressionStream = class {
        constructor(format) {
            return format === "deflate-raw" ? Duplex.toWeb(zlib.createInflateRaw())
                : new NativeDecompression(format);
        }
    };
}
