// A replay: the program reads a recorded flight instead of the mouse, touch and the keyboard,
// pass by pass, while the replay bar shows how far it is and lets the viewer pause, restart or
// take the controls. The flight's last pass reads Esc (a script's flight always does), so the
// program ends where the flight ends; a pass past the end would read Esc too.

import { escPressCode } from "./scan_codes.js";

export class Replay {
    // `readings` is the whole flight; `controls` the replay bar's elements (see FlightSharing).
    constructor(readings, controls) {
        this.readings = readings;
        this.controls = controls;
        this.pass = 0;    // the pass whose readings the program takes next
        this.shown = 0;   // the pass on the screen, counted from 1; 0 before the first
        this.paused = false;
        this.ended = false;
        this.pacer = null;  // the pacer of the program's passes, set once it starts
        this.update();
    }

    get passes() {
        return this.readings.length;
    }

    // The next pass's readings, [h, v, buttons, scanCode].
    readPass() {
        const reading = this.pass < this.passes
            ? this.readings.at(this.pass) : [0, 0, 0, escPressCode];
        ++this.pass;
        return reading;
    }

    // The frame of the pass whose readings come next is on the screen. The pass clock may leave
    // a pass unshown, so the count is the pass's own.
    frameShown() {
        this.shown = this.pass + 1;
        this.update();
    }

    // The pacer holds the flight between two passes, and takes up again without catching up.
    togglePause() {
        this.paused = !this.paused;
        if (this.paused) {
            this.pacer?.pause();
        } else {
            this.pacer?.resume();
        }
        this.update();
    }

    // Every pass has been flown, the last one shown or not.
    finish() {
        this.ended = true;
        this.shown = this.passes;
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
