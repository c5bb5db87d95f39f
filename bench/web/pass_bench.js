// The page's pass, timed, for scripts/bench-web.sh: a program's module flies an input script on
// the page's own module runner and display, each frame shown as soon as it is drawn (no pacing),
// so one pass is the module's work (rewound, steering, drawing, the palette, unwound) and the
// picture put on the canvas. window.flyBench resolves with the mean microseconds per pass after
// the warm-up, and the FNV-1a hash of the last frame's RGBA bytes; the other fly* functions time
// the variants that show where the pass's time goes. Opened as pass_bench.html?browser=NAME, the
// page takes its jobs from the bench's server and posts their figures back (see the end).

import { Display } from "./flight_display.js";
import { runProgram } from "./flight_module.js";
import { flightOfScript, parseScript } from "./flight_script.js";

const canvas = document.getElementById("screen");

// A flight's passes are timed after its first warmUpPasses: the browser first runs a new module
// on code compiled quickly and replaces it with optimised code as it goes (for these modules
// within a few hundred passes); the page's flights last minutes, so the steady state is theirs.
const warmUpPasses = 500;

class PassTimer {
    constructor() {
        this.shown = 0;
        this.first = 0;
        this.last = 0;
    }

    // A frame is on the canvas.
    shownNow() {
        this.last = performance.now();
        if (this.shown++ === warmUpPasses) {
            this.first = this.last;
        }
    }

    // `pixels`, when given, are the last frame's RGBA bytes where the canvas was not drawn.
    result(pixels = null) {
        if (this.shown <= warmUpPasses + 1) {
            throw new Error(`a flight of ${this.shown} passes: time one longer than ${warmUpPasses}`);
        }
        return {
            micros: ((this.last - this.first) * 1000) / (this.shown - 1 - warmUpPasses),
            passes: this.shown,
            hash: fnv1a(pixels ?? canvas.getContext("2d").getImageData(0, 0, 320, 200).data),
        };
    }
}

function fnv1a(bytes) {
    let hash = 0x811c9dc5;
    for (let index = 0; index < bytes.length; ++index) {
        hash = Math.imul(hash ^ bytes[index], 0x01000193);
    }
    return (hash >>> 0).toString(16).padStart(8, "0");
}

// `module` is the file to run; `palette` is "module" (the module's RGBA words, as the page does)
// or "script" (the frame's indices through the display's table, in a script loop).
window.flyBench = async (module, scriptText, palette) => {
    const readings = flightOfScript(parseScript(scriptText, "flight"), "flight");
    const display = new Display(canvas);
    let pass = 0;
    const timer = new PassTimer();
    let reading = [0, 0, 0, 0];
    const host = {
        setGraphicsMode() {},
        setTextMode() {},
        setDacEntry: (index, red, green, blue) => display.setDacEntry(index, red, green, blue),
        presentFrame(frame, pixels) {
            display.show(frame, palette === "module" ? pixels : null);
            timer.shownNow();
            return Promise.resolve();
        },
        readMouseMotion() {
            reading = pass < readings.length ? readings.at(pass) : [0, 0, 0, 1];
            ++pass;
            return [reading[0], reading[1]];
        },
        readMouseButtons: () => reading[2],
        readScanCode: () => reading[3],
    };
    await runProgram(module, host);
    return timer.result();
};

// The picture put on the canvas alone, and with the script's palette loop before it, in
// microseconds a frame: what moving the palette into the module saves.
window.timeDisplay = (frames) => {
    const display = new Display(canvas);
    const indices = new Uint8Array(320 * 200).map((_, offset) => offset * 7);
    // Opaque, as every frame of the module's is: a canvas may take other pixels a slower way.
    const rgba = new Uint8ClampedArray(new Uint32Array(320 * 200).fill(0xff808080).buffer);
    const time = (show) => {
        const start = performance.now();
        for (let frame = 0; frame < frames; ++frame) {
            show();
        }
        return ((performance.now() - start) * 1000) / frames;
    };
    return {
        putOnly: time(() => display.show(indices, rgba)),
        scriptLoop: time(() => display.show(indices)),
    };
};

// The variants below instantiate the module themselves. `compiledOnce` compiles a module file
// once for all of them; `benchImports` gives the imports they share: the script's readings one
// pass at a time, the palette into the display, and the program's end as `ended`, which
// `untilEnded` takes as the flight's end.
const compiled = new Map();
const ended = new Error("ended");

async function compiledOnce(module) {
    if (!compiled.has(module)) {
        compiled.set(module, await WebAssembly.compile(await (await fetch(module)).arrayBuffer()));
    }
    return compiled.get(module);
}

function benchImports(scriptText, display, memory) {
    const readings = flightOfScript(parseScript(scriptText, "flight"), "flight");
    let pass = 0;
    let reading = [0, 0, 0, 0];
    return {
        setGraphicsMode() {},
        setTextMode() {},
        setDacEntry: (index, red, green, blue) => display.setDacEntry(index, red, green, blue),
        readMouseMotion(address) {
            reading = pass < readings.length ? readings.at(pass) : [0, 0, 0, 1];
            ++pass;
            const motion = new DataView(memory().buffer, address, 4);
            motion.setInt16(0, reading[0], true);
            motion.setInt16(2, reading[1], true);
        },
        readMouseButtons: () => reading[2],
        readScanCode: () => reading[3],
        exitProgram() {
            throw ended;
        },
    };
}

async function untilEnded(fly) {
    try {
        await fly();
    } catch (error) {
        if (error !== ended) {
            throw error;
        }
    }
}

// The same flight with presentFrame returning at once instead of suspending: the whole flight in
// one call of the module, nothing unwound or rewound. On a module made resumable by asyncify
// this is its instrumented code alone; on one without asyncify, the program's plain code. A
// function that never returns keeps running the code it was entered with (browsers replace a
// WebAssembly function by its optimised code only at its next call), so the same compiled
// module flies once untimed first, and then again.
window.flySync = async (module, scriptText, canvasToo = true) => {
    const compiledModule = await compiledOnce(module);
    await flyInOneGo(compiledModule, scriptText, canvasToo);
    return flyInOneGo(compiledModule, scriptText, canvasToo);
};

async function flyInOneGo(compiledModule, scriptText, canvasToo) {
    const display = new Display(canvas);
    let memory = null;
    let lastPixels = 0;
    const timer = new PassTimer();
    const flight = {
        ...benchImports(scriptText, display, () => memory),
        presentFrame(frameAddress, pixelsAddress) {
            lastPixels = pixelsAddress;
            if (canvasToo) {
                display.show(null,
                    new Uint8ClampedArray(memory.buffer, pixelsAddress, 320 * 200 * 4));
            }
            timer.shownNow();
        },
    };
    const instance = await WebAssembly.instantiate(compiledModule, { flight });
    memory = instance.exports.memory;
    await untilEnded(() => instance.exports._start());
    return timer.result(canvasToo ? null
        : new Uint8Array(memory.buffer, lastPixels, 320 * 200 * 4));
}

// The flight suspended and resumed at every presentFrame as the page does, but in a plain loop
// instead of through a promise: asyncify's unwinding and rewinding without the page's event loop.
window.flyUnwound = async (module, scriptText) => {
    const compiledModule = await compiledOnce(module);
    const display = new Display(canvas);
    let exports = null;
    const timer = new PassTimer();
    let resuming = false;
    let header = null;
    const flight = {
        ...benchImports(scriptText, display, () => exports.memory),
        presentFrame(frameAddress, pixelsAddress) {
            if (resuming) {
                resuming = false;
                exports.asyncify_stop_rewind();
                return;
            }
            display.show(null,
                new Uint8ClampedArray(exports.memory.buffer, pixelsAddress, 320 * 200 * 4));
            timer.shownNow();
            const area = exports.unwindArea();
            new Uint32Array(exports.memory.buffer, area, 2).set(header);
            exports.asyncify_start_unwind(area);
        },
    };
    const instance = await WebAssembly.instantiate(compiledModule, { flight });
    exports = instance.exports;
    header = Array.from(new Uint32Array(exports.memory.buffer, exports.unwindArea(), 2));
    await untilEnded(() => {
        for (;;) {
            exports._start();
            exports.asyncify_stop_unwind();
            resuming = true;
            exports.asyncify_start_rewind(exports.unwindArea());
        }
    });
    return timer.result();
};

// The flight suspended at every presentFrame through JavaScript Promise Integration instead of
// asyncify: the module without asyncify's code, its presentFrame import a suspending function.
// A browser without it answers { unsupported: true }.
window.flyPromising = async (module, scriptText) => {
    if (typeof WebAssembly.Suspending !== "function") {
        return { unsupported: true };
    }
    const compiledModule = await compiledOnce(module);
    const display = new Display(canvas);
    let memory = null;
    const timer = new PassTimer();
    let image = null;
    const flight = {
        ...benchImports(scriptText, display, () => memory),
        presentFrame: new WebAssembly.Suspending((frameAddress, pixelsAddress) => {
            if (image?.buffer !== memory.buffer) {
                image = new Uint8ClampedArray(memory.buffer, pixelsAddress, 320 * 200 * 4);
            }
            display.show(null, image);
            timer.shownNow();
            return Promise.resolve();
        }),
    };
    const instance = await WebAssembly.instantiate(compiledModule, { flight });
    memory = instance.exports.memory;
    await untilEnded(WebAssembly.promising(instance.exports._start));
    return timer.result();
};

// Driven by the bench's own server (pass_bench.html?browser=NAME, bench/web/bench_server.mjs):
// asks for a job, runs it, posts its figures back, and asks again, until the browser is closed.
const browser = new URLSearchParams(location.search).get("browser");
if (browser !== null) {
    const jobs = {
        page: (job, text) => window.flyBench(job.module, text, "module"),
        "script palette": (job, text) => window.flyBench(job.module, text, "script"),
        unwound: (job, text) => window.flyUnwound(job.module, text),
        sync: (job, text) => window.flySync(job.module, text),
        "no canvas": (job, text) => window.flySync(job.module, text, false),
        promising: (job, text) => window.flyPromising(job.module, text),
        display: (job) => window.timeDisplay(job.frames),
    };
    const scriptText = await (await fetch("flight.txt")).text();
    const where = `?browser=${encodeURIComponent(browser)}`;
    for (;;) {
        const job = await (await fetch(`job${where}`)).json();
        let result;
        try {
            result = await jobs[job.kind](job, scriptText);
        } catch (error) {
            result = { error: `${browser}, ${job.kind} ${job.module ?? ""}: ${error.message}` };
        }
        await fetch(`result${where}`, { method: "POST", body: JSON.stringify(result) });
    }
}
