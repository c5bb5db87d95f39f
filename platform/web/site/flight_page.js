// A program's page: the canvas is its screen, the page's pointer and keys its mouse and
// keyboard. Loads <program>.wasm for the canvas's data-program and runs it until it ends.

import { Display, screenHeight, screenWidth } from "./flight_display.js";
import { Input } from "./flight_input.js";
import { runProgram } from "./flight_module.js";
import { TestHook, wantsTestHook } from "./test_hook.js";

const canvas = document.getElementById("screen");
const status = document.getElementById("status");
const endedNotice = document.getElementById("ended");
const program = canvas.dataset.program;

const display = new Display(canvas);
const input = new Input(canvas);
const hook = wantsTestHook() ? new TestHook(input) : null;

let programName = program;
let textMode = false;

const nextAnimationFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

const host = {
    setGraphicsMode(name) {
        programName = name;
        textMode = false;
        display.show(new Uint8Array(screenWidth * screenHeight));  // every pixel index 0
        document.body.dataset.state = "flying";
        status.textContent = `${programName} is flying. Click the picture to steer.`;
        hook?.flying();
    },
    setTextMode() {
        textMode = true;
        display.blank();
    },
    setDacEntry: (index, red, green, blue) => display.setDacEntry(index, red, green, blue),
    async presentFrame(frame) {
        await nextAnimationFrame();
        display.show(frame);
        await hook?.shown();
    },
    readMouseMotion() {
        const motion = input.readMouseMotion();
        hook?.motionRead(motion);
        return motion;
    },
    readMouseButtons() {
        const buttons = input.readMouseButtons();
        hook?.buttonsRead(buttons);
        return buttons;
    },
    readScanCode() {
        const scanCode = input.readScanCode();
        hook?.scanCodeRead(scanCode);
        return scanCode;
    },
};

function ended(exitStatus) {
    input.stop();
    document.body.dataset.state = "ended";
    const message =
        `${programName} has ended (exit status ${exitStatus}). Reload the page to fly again.`;
    status.textContent = message;
    if (textMode) {
        endedNotice.textContent = message;
        endedNotice.hidden = false;
    }
    hook?.ended(exitStatus);
}

function failed(error) {
    input.stop();
    document.body.dataset.state = "failed";
    const message = error instanceof Error ? error.message : String(error);
    status.textContent = `${programName} stopped: ${message}`;
    console.error(error);
    hook?.failed(message);
}

input.listen();
runProgram(`${program}.wasm`, host).then(ended, failed);
