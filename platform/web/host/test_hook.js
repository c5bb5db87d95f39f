// The test hook, fetched only by a page opened with "?test" in its address. It is
// window.flightTest:
//
//   state          "loading", "flying", "ended" or "failed"
//   presented      how many frames have been shown so far
//   passes         how many passes have been decided (shown or skipped)
//   shows          one [pass, refresh timestamp, canvas hash] per frame shown: the hash is the
//                  32-bit FNV-1a of the canvas's RGBA bytes just after the frame was put there
//   readings       one [h, v, buttons, scanCode] per pass of the frame loop: the motion counts,
//                  the button mask and the keyboard byte the program read in that pass (the
//                  lines of a flight recorder input script)
//   exitStatus     the status the program ended with, or null
//   error          the message of a failure, or null
//   addMotion(h, v)  counts motion as the mouse would while the pointer is captured
//   advance(n = 1)   lets the program go on until n more frames have been shown (or it ended);
//                    returns a promise of `presented`
//
// With "?test" the program holds after showing each frame until advance() lets it go on, so a
// test reads every frame from the canvas and adds input between two frames; with "?test=watch"
// it runs freely and the hook only takes notes. Pacing and every input path stay as without it.

export class TestHook {
    constructor(input, canvas, mode) {
        this.canvas = canvas;
        this.holding = mode !== "watch";
        this.allowed = 0;
        this.waiting = null;   // resolves the program's hold after a frame
        this.targets = [];     // [presented count, resolve] of pending advance() calls
        this.api = {
            state: "loading",
            presented: 0,
            passes: 0,
            shows: [],
            readings: [],
            exitStatus: null,
            error: null,
            addMotion: (horizontal, vertical) => input.motion.add(horizontal, vertical),
            advance: (frames = 1) => this.advance(frames),
        };
        window.flightTest = this.api;
    }

    pace(pacer) {
        pacer.onPass = ({ pass, shown, time }) => {
            this.api.passes = pass + 1;
            if (shown) {
                this.api.shows.push([pass, time, this.canvasHash()]);
            }
        };
    }

    canvasHash() {
        const bytes = this.canvas.getContext("2d").getImageData(0, 0, 320, 200).data;
        let hash = 0x811c9dc5;
        for (let index = 0; index < bytes.length; ++index) {
            hash = Math.imul(hash ^ bytes[index], 0x01000193);
        }
        return hash >>> 0;
    }

    advance(frames) {
        if (this.api.state === "ended" || this.api.state === "failed") {
            return Promise.resolve(this.api.presented);
        }
        const target = this.api.presented + frames;
        const reached = new Promise((resolve) => this.targets.push([target, resolve]));
        this.allowed += frames;
        this.release();
        this.settleTargets();
        return reached;
    }

    release() {
        if (this.waiting && this.allowed > 0) {
            --this.allowed;
            const go = this.waiting;
            this.waiting = null;
            go();
        }
    }

    settleTargets(all = false) {
        this.targets = this.targets.filter(([target, resolve]) => {
            const settled = all || this.api.presented >= target;
            if (settled) {
                resolve(this.api.presented);
            }
            return !settled;
        });
    }

    // Called once a frame is on the canvas; while holding, the promise holds the program until
    // allowed.
    shown() {
        ++this.api.presented;
        this.settleTargets();
        if (!this.holding) {
            return undefined;
        }
        return new Promise((resolve) => {
            this.waiting = resolve;
            this.release();
        });
    }

    passRead(reading) {
        this.api.readings.push([...reading]);
    }

    flying() {
        this.api.state = "flying";
    }

    ended(status) {
        this.api.state = "ended";
        this.api.exitStatus = status;
        this.settleTargets(true);
    }

    failed(message) {
        this.api.state = "failed";
        this.api.error = message;
        this.settleTargets(true);
    }
}
