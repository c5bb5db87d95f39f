// A program's page: the canvas is its screen, the page's pointer and keys its mouse and
// keyboard, or a shared flight replayed in their place. Loads <program>.wasm for the canvas's
// data-program and runs it until it ends; a replay's restart or "Fly yourself" runs it afresh.

import { Display, screenHeight, screenWidth } from "./flight_display.js";
import { Input } from "./flight_input.js";
import { runProgram } from "./flight_module.js";
import { FlightSharing } from "./flight_sharing.js";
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
// Where each pass's readings come from: the live devices or a replay.
let source = input;
// Counts the program's starts. A program of an earlier start is left suspended for good in its
// presentFrame, so it never shows a frame or reads a device again.
let run = 0;
const abandoned = () => new Promise(() => {});

const sharing = new FlightSharing(program, canvas, fly);

const nextAnimationFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

const host = {
    setGraphicsMode(name) {
        programName = name;
        textMode = false;
        display.show(new Uint8Array(screenWidth * screenHeight));  // every pixel index 0
        document.body.dataset.state = "flying";
        status.textContent = sharing.statusText(programName);
        hook?.flying();
    },
    setTextMode() {
        textMode = true;
        // A replay that ends keeps its last frame for the viewer.
        if (!sharing.replaying) {
            display.blank();
        }
    },
    setDacEntry: (index, red, green, blue) => display.setDacEntry(index, red, green, blue),
    async presentFrame(frame) {
        const start = run;
        await nextAnimationFrame();
        await sharing.held();
        if (start !== run) {
            return abandoned();
        }
        display.show(frame);
        sharing.frameShown();
        await hook?.shown();
        if (start !== run) {
            return abandoned();
        }
    },
    readMouseMotion() {
        const motion = source.readMouseMotion();
        hook?.motionRead(motion);
        sharing.motionRead(motion);
        return motion;
    },
    readMouseButtons() {
        const buttons = source.readMouseButtons();
        hook?.buttonsRead(buttons);
        sharing.buttonsRead(buttons);
        return buttons;
    },
    readScanCode() {
        const scanCode = source.readScanCode();
        hook?.scanCodeRead(scanCode);
        sharing.scanCodeRead(scanCode);
        return scanCode;
    },
};

function ended(exitStatus) {
    input.stop();
    document.body.dataset.state = "ended";
    sharing.programEnded();
    const message = sharing.replaying
        ? `The replay of ${programName} has ended. Fly yourself to take the controls.`
        : `${programName} has ended (exit status ${exitStatus}). Reload the page to fly again.`;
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

// Starts the program afresh on the live devices (replay null) or on a replay.
function fly(replay) {
    const start = ++run;
    source = replay ?? input;
    if (replay) {
        input.stop();
    } else {
        input.listen();
    }
    textMode = false;
    endedNotice.hidden = true;
    document.body.dataset.state = "loading";
    document.body.dataset.flight = replay ? "replay" : "live";
    runProgram(`${program}.wasm`, host).then(
        (exitStatus) => start === run && ended(exitStatus),
        (error) => start === run && failed(error));
}

sharing.begin();
