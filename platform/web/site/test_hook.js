// The test hook: a page opened with "?test" in its address lets a test step the program frame
// by frame and see what it read. It is window.flightTest:
//
//   state          "loading", "flying", "ended" or "failed"
//   presented      how many frames have been shown so far
//   readings       one [h, v, buttons, scanCode] per pass of the frame loop: the motion counts,
//                  the button mask and the keyboard byte the program read in that pass (the
//                  lines of a flight recorder input script)
//   exitStatus     the status the program ended with, or null
//   error          the message of a failure, or null
//   addMotion(h, v)  counts motion as the mouse would while the pointer is captured
//   advance(n = 1)   lets the program go on until n more frames have been shown (or it ended);
//                    returns a promise of `presented`
//
// With the hook the program holds after showing each frame until advance() lets it go on, so a
// test reads every frame from the canvas and adds input between two frames. Pacing by the
// animation frame and every input path stay as without it.

export function wantsTestHook() {
    return new URLSearchParams(location.search).has("test");
}

export class TestHook {
    constructor(input) {
        this.allowed = 0;
        this.waiting = null;   // resolves the program's hold after a frame
        this.targets = [];     // [presented count, resolve] of pending advance() calls
        this.api = {
            state: "loading",
            presented: 0,
            readings: [],
            exitStatus: null,
            error: null,
            addMotion: (horizontal, vertical) => input.motion.add(horizontal, vertical),
            advance: (frames = 1) => this.advance(frames),
        };
        window.flightTest = this.api;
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

    // Called once a frame is on the canvas; the promise holds the program until allowed.
    shown() {
        ++this.api.presented;
        this.settleTargets();
        return new Promise((resolve) => {
            this.waiting = resolve;
            this.release();
        });
    }

    // Each pass reads the motion first, then the buttons, then the keyboard once.
    motionRead(motion) {
        this.api.readings.push([motion[0], motion[1], 0, 0]);
    }

    buttonsRead(buttons) {
        this.api.readings.at(-1)[2] = buttons;
    }

    scanCodeRead(scanCode) {
        this.api.readings.at(-1)[3] = scanCode;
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
