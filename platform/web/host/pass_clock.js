// The pass clock: a flight at a steady number of passes a second, whatever the display's refresh.
// The desktop platform keeps the same rule (platform/sdl/pass_clock.h).
//
// The engine has no timer: one pass draws one frame, and every motion is counted in passes. So
// that a flight goes as fast on every screen, the page asks this clock what to do with each frame
// drawn. Pass k is due at start + k / rate; at every refresh t the display shows the newest pass
// due by t:
//
//   "show"  the pass is the newest one due: put its frame on the canvas now;
//   "skip"  a later pass is due already (the display refreshes more slowly than passes come, or
//           the machine fell behind): go on at once without showing it;
//   "wait"  the pass is not due yet: ask again at the next refresh.
//
// A stall (a hidden page, a busy machine) leaves no debt of passes to catch up in a burst: a pass
// more than stallLimit late restarts the clock, due at once. A machine too slow to draw every pass
// in time still shows its flight: at most a twentieth of a second of passes in a row go unshown.
//
// Times are milliseconds (requestAnimationFrame's timestamps), counted in whole microseconds so
// that the arithmetic stays exact.

export const defaultPassRate = 70;  // the refresh rate of the VGA's 320 x 200 mode
export const maxPassRate = 1000;

const microsPerSecond = 1_000_000;
const stallLimit = microsPerSecond / 20;

// The "rate" query parameter of a page: a whole number of passes a second from 1 to 1000 in
// decimal digits (leading zeros allowed, as FLIGHT_PASS_RATE takes it), or "display" for one pass
// per refresh; missing or empty, the default. null for anything else.
export function parsePassRate(text) {
    if (text === null || text === undefined || text === "") {
        return { passesPerSecond: defaultPassRate, followsDisplay: false };
    }
    if (text === "display") {
        return { passesPerSecond: 0, followsDisplay: true };
    }
    if (!/^[0-9]+$/.test(text)) {
        return null;
    }
    const rate = Number(text);
    return rate >= 1 && rate <= maxPassRate ? { passesPerSecond: rate, followsDisplay: false }
        : null;
}

export class PassClock {
    constructor(passesPerSecond) {
        this.rate = passesPerSecond;
        this.maxSkipsInARow = Math.floor(passesPerSecond / 20) + 1;
        this.skipsInARow = 0;
        this.started = false;
        this.pass = 0;       // the pass whose frame is drawn next, from 0
        this.basePass = 0;   // the schedule: basePass is due at baseTime (microseconds)
        this.baseTime = 0;
    }

    dueBy(time) {
        return this.basePass + Math.floor(((time - this.baseTime) * this.rate) / microsPerSecond);
    }

    // Rounded up: the first microsecond at which dueBy reaches the pass.
    dueAt(pass) {
        return this.baseTime + Math.ceil(((pass - this.basePass) * microsPerSecond) / this.rate);
    }

    // The frame of the current pass is drawn and the display could take it at `now` (ms). A show
    // or a skip moves on to the next pass; a wait keeps it.
    frameDrawn(now) {
        const time = Math.round(now * 1000);
        if (!this.started || time - this.dueAt(this.pass) > stallLimit) {
            this.started = true;
            this.basePass = this.pass;
            this.baseTime = time;
        }
        if (time < this.dueAt(this.pass)) {
            return "wait";
        }
        const skip = this.dueBy(time) > this.pass && this.skipsInARow < this.maxSkipsInARow;
        this.skipsInARow = skip ? this.skipsInARow + 1 : 0;
        ++this.pass;
        // `rate` passes take exactly one second: the schedule stays the same, its numbers small.
        while (this.pass - this.basePass >= this.rate) {
            this.basePass += this.rate;
            this.baseTime += microsPerSecond;
        }
        return skip ? "skip" : "show";
    }
}
