// The mouse and the keyboard as the program reads them.
//
// Mouse: a click on the canvas captures the pointer (pointer lock). While it is captured, every
// movementX/Y is added to two counters, as a mouse driver counts motion, and a reading hands
// over the whole counts and takes them off; the buttons are the mask of the last mouse event
// (bit 0 left, bit 1 right, bit 2 middle, as in MouseEvent.buttons). Without the capture the
// mouse does not steer and no button is held.
//
// Keyboard: every key press and each repeat leaves its set-1 make code as the last byte the
// keyboard sent, every release the make code + 128. Reading it takes nothing away.

import { releaseOffset, scanCodes } from "./scan_codes.js";

// Keys whose browser default (scrolling) would move the page under a flying program.
const scrollingKeys = new Set([
    "Space", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End",
]);

// A count of the mouse driver's width: 16 bits, two's complement.
const toInt16 = (value) => (value << 16) >> 16;

export class MotionCounter {
    constructor() {
        this.horizontal = 0;
        this.vertical = 0;
    }

    add(horizontal, vertical) {
        this.horizontal += horizontal;
        this.vertical += vertical;
    }

    // Whole counts only; a fraction (from a fractional movementX on some screens) stays for the
    // next reading, as a driver keeps the mickeys it has not reported.
    take() {
        const horizontal = Math.trunc(this.horizontal);
        const vertical = Math.trunc(this.vertical);
        this.horizontal -= horizontal;
        this.vertical -= vertical;
        return [toInt16(horizontal), toInt16(vertical)];
    }
}

export class Input {
    constructor(canvas) {
        this.canvas = canvas;
        this.motion = new MotionCounter();
        this.buttons = 0;
        this.lastByte = 0;
        this.listening = false;
        this.listeners = [
            [canvas, "click", () => this.capture()],
            [canvas, "contextmenu", (event) => event.preventDefault()],
            [document, "pointerlockchange", () => this.captureChanged()],
            [document, "mousemove", (event) => this.moved(event)],
            [document, "mousedown", (event) => this.pressed(event)],
            [document, "mouseup", (event) => this.pressed(event)],
            [window, "keydown", (event) => this.key(event, 0)],
            [window, "keyup", (event) => this.key(event, releaseOffset)],
        ];
    }

    listen() {
        for (const [target, type, handler] of this.listeners) {
            target.addEventListener(type, handler);
        }
        this.listening = true;
    }

    // After the program has ended: the pointer goes back and the page's keys are its own again.
    stop() {
        for (const [target, type, handler] of this.listeners) {
            target.removeEventListener(type, handler);
        }
        this.listening = false;
        this.buttons = 0;
        if (this.captured()) {
            document.exitPointerLock();
        }
    }

    captured() {
        return document.pointerLockElement === this.canvas;
    }

    capture() {
        if (this.captured()) {
            return;
        }
        // Refused for about a second after the user released the lock; the next click tries again.
        const request = this.canvas.requestPointerLock();
        request?.catch?.(() => {});
    }

    captureChanged() {
        if (!this.captured()) {
            this.buttons = 0;
        }
    }

    moved(event) {
        if (this.captured()) {
            this.motion.add(event.movementX, event.movementY);
        }
    }

    pressed(event) {
        if (this.captured()) {
            this.buttons = event.buttons & 7;
        }
    }

    key(event, offset) {
        const code = scanCodes.get(event.code);
        if (code === undefined) {
            return;
        }
        this.lastByte = code + offset;
        if (scrollingKeys.has(event.code)) {
            event.preventDefault();
        }
    }

    // One pass's readings, [h, v, buttons, scanCode]: the motion counted since the last pass
    // (taken off the counters), the buttons held and the keyboard's last byte.
    readPass() {
        const [horizontal, vertical] = this.motion.take();
        return [horizontal, vertical, this.buttons, this.lastByte];
    }

    steeringHint() {
        return "Click the picture to steer.";
    }
}
