// Touch: a finger dragged on the picture counts motion as the mouse does, one count per CSS
// pixel (fractions wait for the next reading, as the mouse's do), and the on-screen hold buttons
// stand for the mouse's left, middle and right buttons and for the Esc key. A button counts from
// the moment a finger touches it until that finger lets go, wherever it has moved meanwhile.

export const countsPerCssPixel = 1;

export class TouchInput {
    // motion: the MotionCounter the mouse counts into; keyboard: called with true or false as
    // the Esc button is pressed and released.
    constructor(canvas, buttonBar, motion, escape) {
        this.motion = motion;
        this.escape = escape;
        this.fingers = new Map();   // pointerId -> [x, y] of a finger on the picture
        this.held = new Map();      // pointerId -> the button element it holds
        this.buttons = 0;
        this.escapeHeld = false;
        const fingerTypes = new Set(["touch", "pen"]);
        const onPicture = (handler) => (event) => {
            if (fingerTypes.has(event.pointerType)) {
                handler(event);
            }
        };
        this.listeners = [
            [canvas, "pointerdown", onPicture((event) => this.fingerDown(canvas, event))],
            [canvas, "pointermove", onPicture((event) => this.fingerMoved(event))],
            [canvas, "pointerup", onPicture((event) => this.fingers.delete(event.pointerId))],
            [canvas, "pointercancel", onPicture((event) => this.fingers.delete(event.pointerId))],
        ];
        for (const button of buttonBar.querySelectorAll("button[data-hold]")) {
            const release = (event) => this.release(event.pointerId);
            this.listeners.push(
                [button, "pointerdown", (event) => this.press(button, event)],
                [button, "pointerup", release],
                [button, "pointercancel", release],
                [button, "lostpointercapture", release],
                [button, "contextmenu", (event) => event.preventDefault()],
            );
        }
    }

    listen() {
        for (const [target, type, handler] of this.listeners) {
            target.addEventListener(type, handler);
        }
    }

    stop() {
        for (const [target, type, handler] of this.listeners) {
            target.removeEventListener(type, handler);
        }
        for (const pointerId of [...this.held.keys()]) {
            this.release(pointerId);
        }
        this.fingers.clear();
    }

    fingerDown(canvas, event) {
        canvas.setPointerCapture?.(event.pointerId);
        this.fingers.set(event.pointerId, [event.clientX, event.clientY]);
        event.preventDefault();
    }

    fingerMoved(event) {
        const last = this.fingers.get(event.pointerId);
        if (!last) {
            return;
        }
        this.motion.add((event.clientX - last[0]) * countsPerCssPixel,
            (event.clientY - last[1]) * countsPerCssPixel);
        this.fingers.set(event.pointerId, [event.clientX, event.clientY]);
    }

    press(button, event) {
        event.preventDefault();
        button.setPointerCapture?.(event.pointerId);
        this.held.set(event.pointerId, button);
        button.classList.add("held");
        this.update();
    }

    release(pointerId) {
        const button = this.held.get(pointerId);
        if (!button) {
            return;
        }
        this.held.delete(pointerId);
        if (![...this.held.values()].includes(button)) {
            button.classList.remove("held");
        }
        this.update();
    }

    update() {
        const held = [...this.held.values()];
        this.buttons = held.reduce((mask, button) => mask | Number(button.dataset.mask ?? 0), 0);
        const escape = held.some((button) => button.dataset.hold === "escape");
        if (escape !== this.escapeHeld) {
            this.escapeHeld = escape;
            this.escape(escape);
        }
    }
}
