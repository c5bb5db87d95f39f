// Sharing flights on a program's page: every live flight is recorded from its first pass;
// "Share" puts it into a link, "Download" into an input script, "Open a flight" (or a file
// dropped on the picture) and opening a link replay one. The page (flight_page.js) starts the
// program through `fly` and hands this module every pass's readings and every shown frame.
//
// Every message about a link or a file is set as text, never as markup: both come from outside.

import { decodeFlight, encodeFlight, LinkError, maxFragmentLength } from "./flight_link.js";
import { FlightRecorder, maxPasses } from "./flight_recording.js";
import { Replay } from "./flight_replay.js";
import { flightOfScript, formatScript, maxScriptBytes, parseScript, readFileBytes, ScriptError,
    shownPath }
    from "./flight_script.js";

const byId = (id) => document.getElementById(id);

const twoDigits = (value) => String(value).padStart(2, "0");
// SCENE-YYYYMMDD-HHMMSS.txt in the viewer's local time; the `copy`-th name of the same flight or
// of another flight started in the same second gets "-copy" before the ".txt".
export function scriptFileName(program, time, copy = 1) {
    const date = `${time.getFullYear()}${twoDigits(time.getMonth() + 1)}` +
        twoDigits(time.getDate());
    const clock = [time.getHours(), time.getMinutes(), time.getSeconds()].map(twoDigits).join("");
    return `${program}-${date}-${clock}${copy > 1 ? `-${copy}` : ""}.txt`;
}

// A link made on a page opened from a file names that file: it opens only on this machine.
const servedPage = () => location.protocol === "http:" || location.protocol === "https:";

export class FlightSharing {
    // `fly(replay)` starts the program afresh, reading `replay` or, for null, the live devices,
    // and returns the pacer of its passes.
    constructor(program, canvas, fly) {
        this.program = program;
        // Every program of the site (the page's data-programs), whose links this page sends on.
        this.sitePrograms = canvas.dataset.programs.split(" ");
        this.fly = fly;
        this.recorder = null;
        this.replay = null;
        this.replayFile = null;  // the name of the file replayed; null for a link
        this.started = new Date();
        this.namesGiven = new Set();  // the download file names handed out on this page
        this.elements = {
            share: byId("share"),
            download: byId("download"),
            open: byId("open-flight"),
            flyYourself: byId("fly-yourself"),
            link: byId("share-link"),
            message: byId("flight-message"),
            bar: byId("replay"),
        };
        this.controls = {
            state: byId("replay-state"),
            progress: byId("replay-progress"),
            passLabel: byId("replay-pass"),
            pause: byId("replay-pause"),
        };
        const { share, download, open, flyYourself } = this.elements;
        share.addEventListener("click", () => this.share().catch((error) =>
            this.say(`The flight could not be put into a link: ${error.message}`, "error")));
        download.addEventListener("click", () => this.download());
        open.addEventListener("change", () => {
            const [file] = open.files;
            open.value = "";
            if (file) {
                this.openFile(file);
            }
        });
        flyYourself.addEventListener("click", () => this.flyLive());
        this.controls.pause.addEventListener("click", () => this.togglePause());
        byId("replay-restart").addEventListener("click",
            () => this.startReplay(this.replay.readings, this.replayFile));
        canvas.addEventListener("dragover", (event) => {
            if (event.dataTransfer?.types.includes("Files")) {
                event.preventDefault();
                event.dataTransfer.dropEffect = "copy";
            }
        });
        canvas.addEventListener("drop", (event) => {
            event.preventDefault();
            const [file] = event.dataTransfer?.files ?? [];
            if (file) {
                this.openFile(file);
            }
        });
        window.addEventListener("hashchange", () => this.openFragment());
    }

    // The first flight of the page: the link's, where it carries one, or a live one.
    begin() {
        if (location.hash.length > 1) {
            this.openFragment();
        } else {
            this.flyLive();
        }
    }

    get replaying() {
        return this.replay !== null;
    }

    flyLive() {
        const wasReplaying = this.replay !== null;
        this.replay = null;
        this.recorder = new FlightRecorder(() => this.recordingFull());
        this.started = new Date();
        // The address no longer names the flight that was replayed.
        if (location.hash) {
            history.replaceState(null, "", location.pathname + location.search);
        }
        this.elements.bar.hidden = true;
        const { flyYourself } = this.elements;
        const focused = document.activeElement === flyYourself;
        flyYourself.hidden = true;
        this.setSharing(true);
        this.fly(null);
        // The pressed button is gone: the keys go on to the program, not to the page's buttons.
        if (focused || wasReplaying) {
            byId("screen").focus({ preventScroll: true });
        }
    }

    // The replay flies as flightcap flies the same script: up to the first pass that reads Esc,
    // where a live flight shared before its end gets Esc read at its last pass.
    // `fileName` names the file the flight came from; null for a link.
    startReplay(readings, fileName = null) {
        this.recorder = null;
        this.replayFile = fileName;
        this.replay = new Replay(flightOfScript(readings, "the flight"), this.controls);
        this.started = new Date();
        this.elements.bar.hidden = false;
        this.elements.flyYourself.hidden = false;
        this.setSharing(true);
        this.replay.pacer = this.fly(this.replay);
    }

    async openFragment() {
        const fragment = location.hash.slice(1);
        if (fragment === "") {
            return;
        }
        try {
            const readings = await decodeFlight(fragment, this.program, this.sitePrograms);
            this.say("");
            this.startReplay(readings);
        } catch (error) {
            if (!(error instanceof LinkError)) {
                throw error;
            }
            this.refuse(error.message, error.program && this.sitePrograms.includes(error.program)
                ? { text: `Replay it on ${error.program}'s page.`,
                    href: `${error.program}.html${location.search}#${fragment}` }
                : null);
        }
    }

    async openFile(file) {
        if (file.size > maxScriptBytes) {
            this.refuse(`${file.name}: is ${file.size} bytes; an input script this page ` +
                `opens is at most ${maxScriptBytes} bytes.`);
            return;
        }
        let bytes;
        try {
            bytes = await readFileBytes(file);
        } catch (error) {
            // Gone since it was chosen, a folder dropped, no permission: the file's own line,
            // and whatever flies goes on.
            this.refuse(`${shownPath(file.name)}: cannot be read (${error.name ?? error}).`);
            return;
        }
        let readings;
        try {
            readings = flightOfScript(parseScript(bytes, file.name), file.name);
        } catch (error) {
            if (!(error instanceof ScriptError)) {
                throw error;
            }
            this.refuse(error.message);
            return;
        }
        this.say("");
        this.startReplay(readings, file.name);
    }

    // A link or a file that cannot be replayed. Where nothing flies yet (a bad link opened the
    // page) the program is not started, and the viewer can start flying from here.
    refuse(message, link = null) {
        this.say(message, "error", link);
        // Below the picture and its help the message is out of sight in a small window or on a
        // phone, where the viewer would see only a black picture or a flight going on.
        this.elements.message.scrollIntoView({ block: "nearest" });
        if (!this.recorder && !this.replay) {
            document.body.dataset.state = "refused";
            byId("status").textContent = `${this.program} is not flying: Fly yourself starts it.`;
            this.elements.flyYourself.hidden = false;
            this.setSharing(false);
        }
    }

    // The readings of the flight on the screen: the replayed one whole, a live one so far.
    flight() {
        return this.replay ? this.replay.readings : this.recorder?.readings;
    }

    async share() {
        const readings = this.flight();
        if (!readings || readings.length === 0) {
            this.say("There is no flight to share yet.");
            return;
        }
        const fragment = await encodeFlight(this.program, readings);
        if (fragment.length > maxFragmentLength) {
            this.say(`This flight is too long for a link (${fragment.length} characters); ` +
                "download it instead.", "error");
            return;
        }
        const url = new URL(location.href);
        url.hash = fragment;
        const { link } = this.elements;
        link.value = url.href;
        link.hidden = false;
        link.select();
        const passes = `${readings.length} passes, a link of ${url.href.length} characters`;
        if (!servedPage()) {
            this.say("This page is opened from a file, so its link opens only on this machine, " +
                "where the file is. To send the flight elsewhere, download it: the file replays " +
                "on any of these pages (Open a flight).", "note", null,
            { text: "Download", action: () => this.download() });
            return;
        }
        let copied = true;
        try {
            await navigator.clipboard.writeText(url.href);
        } catch {
            copied = false;
        }
        this.say(copied ? `The link to this flight (${passes}) is copied to the clipboard.`
            : `The link to this flight (${passes}) is in the box: copy it from there.`);
        // The system's share sheet, where the browser offers one; closing it keeps the link.
        if (navigator.share) {
            try {
                await navigator.share({ title: `A flight of ${this.program}`, url: url.href });
            } catch {
                // dismissed, or not allowed here: the link is in the box and maybe copied
            }
        }
    }

    download() {
        const readings = this.flight();
        if (!readings || readings.length === 0) {
            this.say("There is no flight to download yet.");
            return;
        }
        const blob = new Blob([formatScript(readings, this.program)], { type: "text/plain" });
        const anchor = document.createElement("a");
        anchor.href = URL.createObjectURL(blob);
        let copy = 1;
        while (this.namesGiven.has(scriptFileName(this.program, this.started, copy))) {
            ++copy;
        }
        anchor.download = scriptFileName(this.program, this.started, copy);
        this.namesGiven.add(anchor.download);
        anchor.click();
        setTimeout(() => URL.revokeObjectURL(anchor.href), 60_000);
    }

    recordingFull() {
        this.setSharing(false);
        this.say(`This flight has passed ${maxPasses} passes, the most the page keeps: ` +
            "sharing is off for it, and the program flies on.");
    }

    setSharing(on) {
        this.elements.share.disabled = !on;
        this.elements.download.disabled = !on;
        if (!on) {
            this.elements.link.hidden = true;
        }
    }

    // `link` is { text, href } for an anchor after the text, `button` { text, action }.
    say(text, kind = "note", link = null, button = null) {
        const { message } = this.elements;
        message.textContent = text;
        message.dataset.kind = kind;
        if (link) {
            const anchor = document.createElement("a");
            anchor.href = link.href;
            anchor.textContent = link.text;
            message.append(" ", anchor);
        }
        if (button) {
            const element = document.createElement("button");
            element.type = "button";
            element.textContent = button.text;
            element.addEventListener("click", button.action);
            message.append(" ", element);
        }
        message.hidden = text === "";
    }

    // The program's readings and frames, handed on by the page.
    passRead(reading) {
        this.recorder?.passRead(reading);
    }

    frameShown() {
        this.replay?.frameShown();
    }

    // A replay's end offers Fly yourself; a live flight's offers Fly again (flight_page.js).
    programEnded() {
        this.replay?.finish();
        this.elements.flyYourself.hidden = !this.replay;
    }

    togglePause() {
        if (!this.replay) {
            return;
        }
        this.replay.togglePause();
        const { paused, passes } = this.replay;
        const at = `pass ${Math.min(this.replay.shown, passes)} of ${passes}`;
        byId("status").textContent = paused ? `The replay is paused at ${at}: Resume goes on.`
            : `Replaying from ${at}.`;
    }

    replayText(programName) {
        const from = this.replayFile === null ? "a shared link" : `the file ${this.replayFile}`;
        return `Replaying a flight of ${programName} from ${from}, ${this.replay.passes} ` +
            "passes: the mouse, touch and keys do not steer. Pause, Restart or Fly yourself.";
    }
}
