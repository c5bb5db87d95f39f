// Flying without a mouse: the arrow keys steer and A, S and D hold the left, middle and right
// mouse buttons (the keys by their place on the keyboard: KeyboardEvent.code). The page reads
// them through this rule once a pass and adds what it gives to the other devices' motion and
// buttons; the keys still reach the program as scan codes as well. The desktop programs keep
// the same rule (platform/desktop/key_steering.h).
//
// The rule, per axis (Left/Right across, Up/Down along; Right and Down count positive, as the
// mouse moved right or toward the user):
// - An arrow held for the n-th pass in a row moves by min(15 + n, 48) sixteenths of a step a
//   pass: exactly one step on the first pass, so a tap is one step, then a sixteenth more each
//   pass up to three steps a pass from the 33rd pass (about half a second at 70 passes) on. The
//   sixteenths left over are carried to the next pass.
// - A step is two counts across (the heading turns one unit for two counts, and an odd count
//   would turn left by one unit more than right) and one count along (one row of the horizon).
// - Both arrows of an axis held cancel: the axis rests. A rest, or a turn to the other arrow,
//   starts the next hold afresh at its first pass with nothing carried.
// - A key pressed since the previous pass counts as held in this pass, even when it was let go
//   before it: a tap shorter than a pass still steers one step. The key's repeats change nothing.

const sixteenthsPerStep = 16;
const firstPassSixteenths = 16;  // a tap is one whole step
const topSixteenths = 48;        // three steps a pass
const passesToTopRate = topSixteenths - firstPassSixteenths + 1;
const countsPerStepAcross = 2;

// The steering keys by KeyboardEvent.code, under the names the rule gives them.
export const steeringKeys = new Map([
    ["ArrowLeft", "left"], ["ArrowRight", "right"], ["ArrowUp", "up"], ["ArrowDown", "down"],
    ["KeyA", "leftButton"], ["KeyS", "middleButton"], ["KeyD", "rightButton"],
]);

// What the keys held in a pass are: the keys down now and the keys pressed since the last pass.
export class HeldKeys {
    constructor() {
        this.down = new Set();
        this.pressedSincePass = new Set();
    }

    press(key) {
        this.down.add(key);
        this.pressedSincePass.add(key);
    }

    release(key) {
        this.down.delete(key);
    }

    // The page lost the keyboard: no key is down any more.
    releaseAll() {
        this.down.clear();
    }

    take() {
        const held = new Set([...this.down, ...this.pressedSincePass]);
        this.pressedSincePass.clear();
        return held;
    }
}

const toInt16 = (value) => (value << 16) >> 16;

// The keys' input added to the other devices' ({ horizontal, vertical, buttons }): the counts
// in the mouse driver's 16-bit words, which wrap; a button held anywhere is held.
export function withKeys(others, keys) {
    return {
        horizontal: toInt16(others.horizontal + keys.horizontal),
        vertical: toInt16(others.vertical + keys.vertical),
        buttons: others.buttons | keys.buttons,
    };
}

// One axis: the arrow held (-1, 0, +1), for how many passes in a row, and the sixteenths of a
// step carried.
class Axis {
    constructor() {
        this.rest();
    }

    rest() {
        this.direction = 0;
        this.passesHeld = 0;
        this.carried = 0;
    }

    steps(negative, positive) {
        const held = (positive ? 1 : 0) - (negative ? 1 : 0);
        if (held === 0) {
            this.rest();
            return 0;
        }
        if (held !== this.direction) {
            this.direction = held;
            this.passesHeld = 1;
            this.carried = 0;
        } else if (this.passesHeld < passesToTopRate) {
            ++this.passesHeld;
        }
        const sixteenths = this.carried + firstPassSixteenths + this.passesHeld - 1;
        this.carried = sixteenths % sixteenthsPerStep;
        return this.direction * Math.trunc(sixteenths / sixteenthsPerStep);
    }
}

export class KeySteering {
    constructor() {
        this.horizontal = new Axis();
        this.vertical = new Axis();
    }

    // This pass's { horizontal, vertical, buttons } for the set of keys held (the rule's names).
    pass(held) {
        const buttons = (held.has("leftButton") ? 1 : 0) | (held.has("rightButton") ? 2 : 0) |
            (held.has("middleButton") ? 4 : 0);
        return {
            horizontal: countsPerStepAcross * this.horizontal.steps(held.has("left"),
                held.has("right")),
            vertical: this.vertical.steps(held.has("up"), held.has("down")),
            buttons,
        };
    }
}
