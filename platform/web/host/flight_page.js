// A program's page: the canvas is its screen, the page's pointer and keys its mouse and
// keyboard, or a shared flight replayed in their place. Loads the module of the canvas's
// data-program and runs it until it ends, at the pass rate the address asks for ("?rate=N" or
// "?rate=display"; 70 passes a second without); a replay's restart or "Fly yourself" runs it
// afresh. With "?embed" the page is the picture alone, for another site's iframe: it starts when
// its start button is pressed.

import { Display, screenHeight, screenWidth } from "./flight_display.js";
import { Input, inputKind } from "./flight_input.js";
import { offerFullscreen } from "./fullscreen.js";
import { moduleAddress, runProgram } from "./flight_module.js";
import { parsePassRate } from "./pass_clock.js";
import { PassPacer } from "./pass_pacer.js";

const canvas = document.getElementById("screen");
const status = document.getElementById("status");
const endedBox = document.getElementById("ended");
const endedText = document.getElementById("ended-text");
const flyAgain = document.getElementById("fly-again");
const program = canvas.dataset.program;
const query = new URLSearchParams(location.search);
const embedded = query.has("embed");
if (embedded) {
    document.body.dataset.embed = "";
}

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
// The latest frame the pass clock left unshown, kept until a later frame is shown: where it is
// the program's last, the flight ends showing it.
const unshownFrame = new Uint8Array(screenWidth * screenHeight);
let frameUnshown = false;

// The page's flight sharing (recording, links, replays): made by the page's entry module
// (sharing/page_with_sharing.js) and handed to startPage, and known here only by its calls.
let sharing = null;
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
            frameUnshown = false;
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
            frameUnshown = false;
            sharing.frameShown();
            return hook?.shown();
        }, () => {
            unshownFrame.set(frame);
            frameUnshown = true;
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

// Where the focus was on a control that the end hides or disables, it moves to `control`, so that
// Space and Enter act on what is on the screen.
function moveFocusFrom(controls, control) {
    if (controls.includes(document.activeElement) || document.activeElement === document.body) {
        control.focus({ preventScroll: true });
    }
}

function ended(exitStatus) {
    input.stop();
    // The last pass's frame, where the pass clock left it unshown (a text screen stays blank).
    if (frameUnshown && (!textMode || sharing.replaying)) {
        display.show(unshownFrame);
        frameUnshown = false;
    }
    document.body.dataset.state = "ended";
    const replaying = sharing.replaying;
    sharing.programEnded();
    const how = exitStatus === 0 ? "" : ` with status ${exitStatus}, a failure`;
    endedText.textContent = replaying
        ? `The replay has ended on its last pass. Restart watches it again; Fly yourself takes the controls.`
        : `${programName} has ended${how}. Fly again starts a new flight; Share or Download keeps this one.`;
    flyAgain.hidden = replaying;
    endedBox.hidden = false;
    status.textContent = replaying
        ? `The replay of ${programName} has ended.`
        : `${programName} has ended${how}.`;
    moveFocusFrom([document.getElementById("replay-pause"), canvas],
        replaying ? document.getElementById("fly-yourself") : flyAgain);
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
    frameUnshown = false;
    endedBox.hidden = true;
    document.body.dataset.state = "loading";
    document.body.dataset.flight = replay ? "replay" : "live";
    runProgram(moduleAddress(program), hostOf(start, replay ?? input, pacer)).then(
        (exitStatus) => start === run && ended(exitStatus),
        (error) => start === run && failed(error));
    return pacer;
}

flyAgain.addEventListener("click", () => {
    sharing.flyLive();
    canvas.focus({ preventScroll: true });
});

// Starts the page with its flight sharing, made by `makeSharing(program, canvas, fly)` where
// `fly(replay)` starts the program afresh on a replay or, for null, the live devices.
export function startPage(makeSharing) {
    sharing = makeSharing(program, canvas, fly);
    if (!rate) {
        failed(new Error(`the address asks for rate=${query.get("rate")}, but a rate is a whole ` +
            `number of passes a second from 1 to 1000, or "display" for one pass per refresh`));
    } else if (embedded) {
        // In another site's page the program waits for its viewer; the start button's press lets
        // the mouse steer at once.
        const start = document.getElementById("embed-start");
        start.hidden = false;
        // Until it starts, the picture shows what the program looks like.
        canvas.style.background = `#000 url("pictures/${program}.png") center / cover`;
        status.textContent = `${program} is ready: Fly ${program} starts it.`;
        start.addEventListener("click", (event) => {
            start.hidden = true;
            canvas.style.background = "";
            sharing.begin();
            const live = location.hash.length <= 1;
            if (live && (event.pointerType === "mouse" || !event.pointerType)) {
                input.capture();
            }
            canvas.focus({ preventScroll: true });
        }, { once: true });
    } else {
        sharing.begin();
    }
}
