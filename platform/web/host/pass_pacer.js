// Paces a program's passes by the display: the page's presentFrame hands each drawn frame to
// frameDrawn(), which resolves when the program may draw its next pass. With a rate, the pass
// clock (pass_clock.js) decides at every refresh which pass is shown; with "display", every pass
// waits for the next refresh and is shown there, one pass per refresh.
//
//   const pacer = new PassPacer(parsePassRate("70"));
//   pacer.onPass = ({ pass, shown, time }) => ...;  // after every pass's decision
//   await pacer.frameDrawn(() => putOnCanvas(frame), () => keepUnshown(frame));
//   pacer.pause(); pacer.resume();  // holds the flight between two passes; no catch-up after
//   pacer.stop();                   // the flight never goes on
//
// Refreshes come from window.requestAnimationFrame, looked up at each request so that a stand-in
// installed by a test is used.

import { PassClock } from "./pass_clock.js";

export class PassPacer {
    constructor(rate) {
        this.clock = rate.followsDisplay ? null : new PassClock(rate.passesPerSecond);
        this.onPass = null;
        this.pass = 0;
        this.time = null;      // the timestamp of the latest refresh
        this.fresh = false;    // no pass has been shown at that refresh yet
        this.paused = null;    // [promise, resolve] while paused
        this.stopped = false;
        this.request = null;
    }

    // `unshown` is called for a pass the clock leaves unshown: the page keeps that frame, since
    // the program's last pass may be one of them and its frame is the one the flight ends on.
    async frameDrawn(show, unshown = () => {}) {
        for (;;) {
            if (this.paused) {
                await this.paused[0];
            }
            if (this.stopped) {
                return new Promise(() => {});
            }
            const action = this.decide();
            if (action === "wait") {
                await this.nextRefresh();
                continue;
            }
            const pass = this.pass++;
            if (action === "show") {
                this.fresh = false;
                await show();
            } else {
                unshown();
            }
            this.onPass?.({ pass, shown: action === "show", time: this.time });
            return;
        }
    }

    decide() {
        if (this.time === null) {
            return "wait";
        }
        if (!this.clock) {
            return this.fresh ? "show" : "wait";
        }
        return this.clock.frameDrawn(this.time);
    }

    nextRefresh() {
        return new Promise((resolve) => {
            this.request = window.requestAnimationFrame((time) => {
                this.request = null;
                this.time = time;
                this.fresh = true;
                resolve();
            });
        });
    }

    pause() {
        if (!this.paused) {
            let resolve;
            const promise = new Promise((settle) => (resolve = settle));
            this.paused = [promise, resolve];
        }
    }

    resume() {
        const paused = this.paused;
        this.paused = null;
        paused?.[1]();
    }

    stop() {
        this.stopped = true;
        if (this.request !== null) {
            window.cancelAnimationFrame(this.request);
            this.request = null;
        }
        this.resume();
    }
}
