// Runs one program's WebAssembly module. The module's frame loop is the engine's own: at every
// presentFrame binaryen's asyncify unwinds the module's call stack into its unwind area, the
// page shows the frame at the next animation frame, and the stack is rewound so the loop goes
// on exactly where it stopped. exitProgram throws ProgramExit, which leaves the module for good.

export class ProgramExit extends Error {
    constructor(status) {
        super(`the program ended with status ${status}`);
        this.status = status;
    }
}

const frameBytes = 320 * 200;

// The smallest module with a SIMD128 instruction: one function that returns v128.const 0.
// Browsers without SIMD refuse to validate it.
const simdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // magic, version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // type: () -> v128
    0x03, 0x02, 0x01, 0x00,                          // function 0 of that type
    0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c,        // code: v128.const ...
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b,  // ... 16 zero bytes, end
]);

// Each program comes as two modules: <program>.simd.wasm, whose renderer uses SIMD128, for
// browsers that have it, and <program>.wasm for the others. Both draw the same frames.
export function moduleAddress(program) {
    return WebAssembly.validate(simdProbe) ? `${program}.simd.wasm` : `${program}.wasm`;
}

// `host` provides the platform's operations (see flight_page.js); presentFrame(frame, pixels) is
// given the frame's palette indices and its RGBA pixels, both views of the module's memory, and
// returns a promise that settles once the frame is shown and the program may go on. Resolves with the exit status.
export async function runProgram(url, host) {
    const bytes = await moduleBytes(url);

    let exports = null;
    let unwindArea = 0;
    let unwindHeader = null;  // [next, end] of the unwind area as the module set them
    let suspended = false;    // unwinding toward this script
    let resuming = false;     // rewinding back into presentFrame
    let settle = null;
    const done = new Promise((resolve, reject) => (settle = { resolve, reject }));

    // Views of the module's memory, made again only when it has grown (a new buffer): a pass
    // makes no objects of its own but the promise its frame is handed back with.
    let views = null;
    const viewsOf = (frameAddress, pixelsAddress) => {
        const buffer = exports.memory.buffer;
        if (views?.buffer !== buffer || views.frameAddress !== frameAddress ||
            views.pixelsAddress !== pixelsAddress) {
            views = {
                buffer,
                frameAddress,
                pixelsAddress,
                frame: new Uint8Array(buffer, frameAddress, frameBytes),
                pixels: new Uint8ClampedArray(buffer, pixelsAddress, frameBytes * 4),
                header: new Uint32Array(buffer, unwindArea, 2),
                words: new DataView(buffer),
            };
        }
        return views;
    };
    const words = () => (views?.buffer === exports.memory.buffer ? views.words
        : new DataView(exports.memory.buffer));

    const resume = () => {
        resuming = true;
        exports.asyncify_start_rewind(unwindArea);
        enter();
    };
    const fail = (error) => settle.reject(error);

    const flight = {
        setGraphicsMode: (nameAddress) =>
            host.setGraphicsMode(cString(exports.memory.buffer, nameAddress)),
        setTextMode: () => host.setTextMode(),
        setDacEntry: (index, red, green, blue) => host.setDacEntry(index, red, green, blue),
        presentFrame(frameAddress, pixelsAddress) {
            if (resuming) {
                resuming = false;
                exports.asyncify_stop_rewind();
                return;
            }
            const { frame, pixels, header } = viewsOf(frameAddress, pixelsAddress);
            header.set(unwindHeader);
            exports.asyncify_start_unwind(unwindArea);
            suspended = true;
            host.presentFrame(frame, pixels).then(resume, fail);
        },
        readMouseMotion(motionAddress) {
            const [horizontal, vertical] = host.readMouseMotion();
            const motion = words();
            motion.setInt16(motionAddress, horizontal, true);
            motion.setInt16(motionAddress + 2, vertical, true);
        },
        readMouseButtons: () => host.readMouseButtons(),
        readScanCode: () => host.readScanCode(),
        exitProgram(status) {
            throw new ProgramExit(status);
        },
    };

    function enter() {
        try {
            exports._start();
        } catch (error) {
            if (error instanceof ProgramExit) {
                settle.resolve(error.status);
            } else {
                settle.reject(error);
            }
            return;
        }
        if (suspended) {
            suspended = false;
            exports.asyncify_stop_unwind();
        } else {
            settle.reject(new Error("the program returned without ending through exitProgram"));
        }
    }

    const { instance } = await WebAssembly.instantiate(bytes, { flight });
    exports = instance.exports;
    unwindArea = exports.unwindArea();
    unwindHeader = new Uint32Array(exports.memory.buffer, unwindArea, 2).slice();
    enter();
    return done;
}

// A module's bytes: from the page itself where it carries the module (the standalone page, which
// runs from a file, holds each of its modules as base64 in a <script type="application/wasm"
// data-module="NAME.wasm"> element), else fetched. Instantiated from bytes rather than streamed,
// so no particular MIME type is needed.
export async function moduleBytes(url) {
    const carried = [...document.scripts].find((script) => script.dataset.module === url);
    if (carried) {
        return Uint8Array.from(atob(carried.textContent.trim()), (c) => c.charCodeAt(0));
    }
    const response = await fetch(url);
    if (!response.ok) {
        throw new Error(`${url}: ${response.status} ${response.statusText}`);
    }
    return response.arrayBuffer();
}

function cString(buffer, address) {
    const bytes = new Uint8Array(buffer, address);
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}
