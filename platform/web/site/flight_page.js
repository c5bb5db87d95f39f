// A program's page: the canvas is its screen, the page's pointer and keys its mouse and
// keyboard, or a shared flight replayed in their place. Loads the module of the canvas's
// data-program and runs it until it ends, at the pass rate the address asks for ("?rate=N" or
// "?rate=display"; 70 passes a second without); a replay's restart or "Fly yourself" runs it
// afresh.

import { Display, screenHeight, screenWidth } from "./flight_display.js";
import { Input, inputKind } from "./flight_input.js";
import { offerFullscreen } from "./fullscreen.js";
import { moduleAddress, runProgram } from "./flight_module.js";
import { FlightSharing } from "./flight_sharing.js";
import { parsePassRate } from "./pass_clock.js";
import { PassPacer } from "./pass_pacer.js";

const canvas = document.getElementById("screen");
const status = document.getElementById("status");
const endedNotice = document.getElementById("ended");
const program = canvas.dataset.program;
const query = new URLSearchParams(location.search);

// The help and the controls for the device in use.
document.body.dataset.input = inputKind();
offerFullscreen(document.getElementById("flight"), document.getElementById("fullscreen"), canvas);

const display = new Display(canvas);
const input = new Input(canvas, document.getElementById("hold-buttons"));
// The test hook is fetched only for pages opened with "?test".
const hook = query.has("test")
    ? new (await import("./test_hook.js")).TestHook(input, canvas, query.get("test"))
    : null;

let programName = program;
let textMode = false;

const sharing = new FlightSharing(program, canvas, fly);
const rate = parsePassRate(query.get("rate"));
// Counts the program's starts; each start has a pacer of its own.
let run = 0;
let pacer = null;
const abandoned = () => new Promise(() => {});

// The platform of one start of the program, reading `source`: the live devices or a replay. A
// program of an earlier start is left suspended for good in its presentFrame (its pacer is
// stopped), so it never shows a frame or reads a device again.
function hostOf(start, source, runPacer) {
    const current = () => start === run;
    // The readings of one pass: [h, v, buttons, scanCode]. A pass reads its motion first, then
    // its buttons, then the keyboard, all in one go after its frame (nothing of the page runs
    // between them), so the whole reading is taken at the motion and handed out piece by piece.
    // This is the one place where a pass's input is made.
    let reading = [0, 0, 0, 0];
    return {
        setGraphicsMode(name) {
            programName = name;
            textMode = false;
            display.show(new Uint8Array(screenWidth * screenHeight));  // every pixel index 0
            document.body.dataset.state = "flying";
            status.textContent = sharing.replaying
                ? sharing.replayText(programName)
                : `${programName} is flying. ${input.steeringHint()}`;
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
        presentFrame: (frame, pixels) => runPacer.frameDrawn(() => {
            if (!current()) {
                return abandoned();
            }
            display.show(frame, pixels);
            sharing.frameShown();
            return hook?.shown();
        }),
        readMouseMotion() {
            if (!current()) {
                return [0, 0];
            }
            reading = source.readPass();
            hook?.passRead(reading);
            sharing.passRead(reading);
            return [reading[0], reading[1]];
        },
        readMouseButtons: () => reading[2],
        readScanCode: () => reading[3],
    };
}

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
    pacer?.stop();
    const message = error instanceof Error ? error.message : String(error);
    window.flightFailed(`${programName} stopped: ${message}`);
    console.error(error);
    hook?.failed(message);
}

// Starts the program afresh on the live devices (replay null) or on a replay; returns the
// start's pacer.
function fly(replay) {
    const start = ++run;
    pacer?.stop();
    pacer = new PassPacer(rate);
    hook?.pace(pacer);
    if (replay) {
        input.stop();
    } else {
        input.listen();
    }
    textMode = false;
    endedNotice.hidden = true;
    document.body.dataset.state = "loading";
    document.body.dataset.flight = replay ? "replay" : "live";
    runProgram(moduleAddress(program), hostOf(start, replay ?? input, pacer)).then(
        (exitStatus) => start === run && ended(exitStatus),
        (error) => start === run && failed(error));
    return pacer;
}

if (!rate) {
    failed(new Error(`the address asks for rate=${query.get("rate")}, but a rate is a whole ` +
        `number of passes a second from 1 to 1000, or "display" for one pass per refresh`));
} else {
    sharing.begin();
}
