// Opening a program's page in the browser and reading what it shows.
import assert from "node:assert/strict";

// A new page at `address`, with every page error and console error it reports collected, and
// the path of every request it makes.
export async function openAddress(browser, address) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    const errors = [];
    const requests = [];
    page.on("request", (request) => requests.push(new URL(request.url()).pathname));
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("console", (message) => {
        if (message.type() === "error") {
            errors.push(message.text());
        }
    });
    await page.goto(address);
    return { page, errors, requests };
}

export function openPage(browser, server, program, query = "?test") {
    return openAddress(browser, `${server.url}/${program}.html${query}`);
}

export async function firstFrameShown(page) {
    await page.waitForFunction(() => window.flightTest?.presented >= 1 || window.flightTest?.error);
    assert.equal(await page.evaluate(() => window.flightTest.error), null);
}

// The canvas's own 320 x 200 pixels, as RGBA bytes.
export async function readCanvas(page) {
    const base64 = await page.evaluate(() => {
        const canvas = document.getElementById("screen");
        const bytes = canvas.getContext("2d").getImageData(0, 0, 320, 200).data;
        let text = "";
        for (let start = 0; start < bytes.length; start += 0x8000) {
            text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
        }
        return btoa(text);
    });
    return Buffer.from(base64, "base64");
}

// One pass's doings on a page whose program holds between frames: "pointer" moves the real
// mouse by [h, v] (then "then" once more), "hook" counts motion through the test hook, "up" and
// "down" release and press a mouse button, "keyDown" and "keyUp" a key. `mouse` is where the
// pointer is, kept up to date.
export async function act(page, step, mouse) {
    for (const move of [step.pointer, step.then].filter(Boolean)) {
        mouse.x += move[0];
        mouse.y += move[1];
        await page.mouse.move(mouse.x, mouse.y);
    }
    if (step.hook) {
        await page.evaluate(([h, v]) => window.flightTest.addMotion(h, v), step.hook);
    }
    if (step.up) {
        await page.mouse.up({ button: step.up });
    }
    if (step.down) {
        await page.mouse.down({ button: step.down });
    }
    if (step.keyDown) {
        await page.keyboard.down(step.keyDown);
    }
    if (step.keyUp) {
        await page.keyboard.up(step.keyUp);
    }
}


// Touch points by id, sent as CDP touch sequences: touchStart and touchMove list every point
// down, touchEnd the points lifted.
export class Fingers {
    constructor(cdp) {
        this.cdp = cdp;
        this.down = new Map();
    }

    points() {
        return [...this.down].map(([id, [x, y]]) => ({ id, x, y }));
    }

    async start(id, x, y) {
        this.down.set(id, [x, y]);
        await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart",
            touchPoints: this.points() });
    }

    async move(id, dx, dy) {
        const [x, y] = this.down.get(id);
        this.down.set(id, [x + dx, y + dy]);
        await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove",
            touchPoints: this.points() });
    }

    async end(id) {
        const [x, y] = this.down.get(id);
        this.down.delete(id);
        await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd",
            touchPoints: [{ id, x, y }] });
    }
}
