// The mouse and the keyboard as the program reads them.
//
// Mouse: a click on the canvas captures the pointer (pointer lock). While it is captured, every
// movementX/Y is added to two counters, as a mouse driver counts motion, and a reading hands
// over the whole counts and takes them off; the buttons are the mask of the last mouse event
// (bit 0 left, bit 1 right, bit 2 middle, as in MouseEvent.buttons). Without the capture the
// mouse does not steer and no button is held.
//
// Keyboard: every key press and each repeat leaves the last byte of its set-1 press sequence (the
// make code for most keys) as the last byte the keyboard sent, every release the last byte of
// its release sequence (scan_codes.js). Reading it takes nothing away.
//
// Touch (touch_input.js) and gamepads (gamepad_input.js) add to the same readings: their motion
// to the mouse's counts, their buttons to the mouse's mask, and their Esc acts as the Esc key.
// So do the arrow keys and A, S and D (key_steering.js), which also send their scan codes as
// every key does. The mouse stays first: everything adds up.

import { GamepadInput } from "./gamepad_input.js";
import { HeldKeys, KeySteering, steeringKeys, withKeys } from "./key_steering.js";
import { escPressCode, portAfter, releaseOffset } from "./scan_codes.js";
import { TouchInput } from "./touch_input.js";

// What the device steers with: "touch" (a phone, a tablet), "mouse", or "both" (a laptop with a
// touch screen). The page offers the touch controls and help wherever there is touch.
export function inputKind() {
    const touch = navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;
    const mouse = matchMedia("(any-pointer: fine)").matches;
    return touch ? (mouse ? "both" : "touch") : "mouse";
}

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
    // buttonBar holds the on-screen hold buttons.
    constructor(canvas, buttonBar) {
        this.canvas = canvas;
        this.motion = new MotionCounter();
        this.buttons = 0;
        this.lastByte = 0;
        this.listening = false;
        this.touch = new TouchInput(canvas, buttonBar, this.motion, (held) => this.escape(held));
        this.gamepad = new GamepadInput();
        this.gamepadEscape = false;
        this.heldKeys = new HeldKeys();
        this.keySteering = new KeySteering();
        this.listeners = [
            // A finger's tap is no mouse click: it steers without the pointer captured.
            [canvas, "click", (event) => event.pointerType === "mouse" || !event.pointerType
                ? this.capture() : undefined],
            [canvas, "contextmenu", (event) => event.preventDefault()],
            [document, "pointerlockchange", () => this.captureChanged()],
            [document, "mousemove", (event) => this.moved(event)],
            [document, "mousedown", (event) => this.pressed(event)],
            [document, "mouseup", (event) => this.pressed(event)],
            [window, "keydown", (event) => this.key(event, false)],
            [window, "keyup", (event) => this.key(event, true)],
            // Key releases while another window has the keyboard never come.
            [window, "blur", () => this.heldKeys.releaseAll()],
        ];
    }

    listen() {
        for (const [target, type, handler] of this.listeners) {
            target.addEventListener(type, handler);
        }
        this.touch.listen();
        this.listening = true;
    }

    // After the program has ended: the pointer goes back and the page's keys are its own again.
    stop() {
        for (const [target, type, handler] of this.listeners) {
            target.removeEventListener(type, handler);
        }
        this.touch.stop();
        this.listening = false;
        this.buttons = 0;
        this.heldKeys = new HeldKeys();
        this.keySteering = new KeySteering();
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

    key(event, released) {
        this.lastByte = portAfter(this.lastByte, event.code, released);
        const steeringKey = steeringKeys.get(event.code);
        if (steeringKey !== undefined) {
            if (!released) {
                this.heldKeys.press(steeringKey);
            } else {
                this.heldKeys.release(steeringKey);
            }
        }
        if (scrollingKeys.has(event.code)) {
            event.preventDefault();
        }
    }

    // An Esc held on the screen or on a gamepad: pressed, released, as the key would be.
    escape(held) {
        this.lastByte = escPressCode + (held ? 0 : releaseOffset);
    }

    // One pass's readings, [h, v, buttons, scanCode]: the motion counted since the last pass
    // (taken off the counters) with this pass's stick and key motion, the buttons held on the
    // mouse, the screen, the gamepads and the keys, and the keyboard's last byte.
    readPass() {
        const pad = this.gamepad.read();
        this.motion.add(pad.horizontal, pad.vertical);
        if (pad.escape !== this.gamepadEscape) {
            this.gamepadEscape = pad.escape;
            this.escape(pad.escape);
        }
        const [horizontal, vertical] = this.motion.take();
        const buttons = this.buttons | this.touch.buttons | pad.buttons;
        const keys = this.keySteering.pass(this.heldKeys.take());
        const all = withKeys({ horizontal, vertical, buttons }, keys);
        return [all.horizontal, all.vertical, all.buttons, this.lastByte];
    }

    steeringHint() {
        return {
            touch: "Drag a finger on the picture to steer.",
            mouse: "Click the picture to steer.",
            both: "Click the picture to steer with the mouse, or drag a finger on it.",
        }[inputKind()];
    }
}
