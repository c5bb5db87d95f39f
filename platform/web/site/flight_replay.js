// A replay: the program reads a recorded flight instead of the mouse and the keyboard, pass by
// pass, while the replay bar shows how far it is and lets the viewer pause, restart or take
// the controls. The flight's last pass reads Esc (a script's flight always does), so the
// program ends where the flight ends; a pass past the end would read Esc too.

const escMakeCode = 1;

export class Replay {
    // `readings` is the whole flight; `controls` the replay bar's elements (see FlightSharing).
    constructor(readings, controls) {
        this.readings = readings;
        this.controls = controls;
        this.pass = 0;    // the pass whose readings the program takes next
        this.shown = 0;   // frames of this replay on the screen
        this.paused = false;
        this.ended = false;
        this.resumed = null;  // resolves a program held by the pause
        this.update();
    }

    get passes() {
        return this.readings.length;
    }

    // A whole pass's readings, [h, v, buttons, scanCode], for a page that takes them at once.
    readPass() {
        const reading = this.pass < this.passes ? this.readings.at(this.pass) : [0, 0, 0, escMakeCode];
        ++this.pass;
        return reading;
    }

    readMouseMotion() {
        if (this.pass >= this.passes) {
            return [0, 0];
        }
        return [this.readings.horizontal[this.pass], this.readings.vertical[this.pass]];
    }

    readMouseButtons() {
        return this.pass < this.passes ? this.readings.buttons[this.pass] : 0;
    }

    readScanCode() {
        const scanCode = this.pass < this.passes ? this.readings.scanCodes[this.pass] : escMakeCode;
        ++this.pass;
        return scanCode;
    }

    frameShown() {
        ++this.shown;
        this.update();
    }

    // Where the program waits before it shows its next frame, while the replay is paused.
    held() {
        return this.paused ? new Promise((resolve) => (this.resumed = resolve)) : null;
    }

    togglePause() {
        this.paused = !this.paused;
        if (!this.paused && this.resumed) {
            const resume = this.resumed;
            this.resumed = null;
            resume();
        }
        this.update();
    }

    finish() {
        this.ended = true;
        this.update();
    }

    update() {
        const { state, progress, passLabel, pause } = this.controls;
        const shown = Math.min(this.shown, this.passes);
        state.textContent = this.ended ? "replay ended" : this.paused ? "paused" : "replaying";
        progress.max = this.passes;
        progress.value = shown;
        passLabel.textContent = `pass ${shown} of ${this.passes}`;
        pause.textContent = this.paused ? "Resume" : "Pause";
        pause.disabled = this.ended;
    }
}
