// Gamepads (the Gamepad API, standard mapping), read once per pass. The left stick gives motion
// counts each pass: nothing inside a dead zone of a fifth of its travel, then counts growing with
// the square of the deflection beyond it, up to 8 a pass at full deflection. Exactly: with the
// deflection d in thousandths of the travel (rounded), a pass counts (d - 200)^2 / 80000, in
// whole counts; the fraction carries to the next pass. The left shoulder button or trigger holds the left mouse button, the right
// ones the right button, A the middle one; Back (View, Select) is the Esc key. Every gamepad
// connected counts, one plugged in during the flight from its first reading. The desktop
// programs keep the same rule (platform/sdl/stick_motion.h).

const deadZone = 200;        // thousandths of the travel
const partsPerCount = 80000;  // (1000 - deadZone)^2 / 8: 8 counts at full deflection

// Standard-mapping button numbers.
const leftShoulder = 4;
const rightShoulder = 5;
const leftTrigger = 6;
const rightTrigger = 7;
const buttonA = 0;
const buttonBack = 8;

// This pass's motion along one axis (-1..1), in 80000ths of a count.
export function stickParts(axis) {
    const deflection = Math.min(Math.round(Math.abs(axis) * 1000), 1000);
    if (!(deflection > deadZone)) {
        return 0;  // also for a missing axis (NaN)
    }
    return Math.sign(axis) * (deflection - deadZone) ** 2;
}

// Whole counts out of parts, the rest kept: [counts, remainder], both toward zero.
export function wholeCounts(parts) {
    const counts = Math.trunc(parts / partsPerCount);
    return [counts, parts - counts * partsPerCount];
}

const pressed = (pad, index) => {
    const button = pad.buttons[index];
    return button !== undefined && (button.pressed || button.value > 0.5);
};

export class GamepadInput {
    constructor(getGamepads = () => navigator.getGamepads?.() ?? []) {
        this.getGamepads = getGamepads;
        this.remainder = [0, 0];
    }

    // This pass's motion [h, v], button mask and whether Esc is held.
    read() {
        let horizontal = this.remainder[0];
        let vertical = this.remainder[1];
        let buttons = 0;
        let escape = false;
        for (const pad of this.getGamepads()) {
            if (!pad || pad.connected === false) {
                continue;
            }
            horizontal += stickParts(pad.axes[0]);
            vertical += stickParts(pad.axes[1]);
            if (pressed(pad, leftShoulder) || pressed(pad, leftTrigger)) {
                buttons |= 1;
            }
            if (pressed(pad, rightShoulder) || pressed(pad, rightTrigger)) {
                buttons |= 2;
            }
            if (pressed(pad, buttonA)) {
                buttons |= 4;
            }
            escape ||= pressed(pad, buttonBack);
        }
        const [h, restH] = wholeCounts(horizontal);
        const [v, restV] = wholeCounts(vertical);
        this.remainder = [restH, restV];
        return { horizontal: h, vertical: v, buttons, escape };
    }
}
