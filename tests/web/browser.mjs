// The machine's own Chromium, found on PATH (or named by CHROMIUM), driven by playwright-core;
// no browser is ever downloaded. Playwright passes --no-sandbox itself.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import { chromium } from "playwright-core";

function findChromium() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            const candidate = join(folder, name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not in this folder
            }
        }
    }
    throw new Error("no chromium on PATH (install Debian's chromium, or set CHROMIUM)");
}

// Background services would try hosts this machine cannot reach.
const quietFlags = [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
];

export function launchChromium() {
    return chromium.launch({ executablePath: findChromium(), headless: true, args: quietFlags });
}
