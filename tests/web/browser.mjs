// The machine's own Chromium, found on PATH (or named by CHROMIUM), and Firefox ESR (FIREFOX),
// driven by playwright-core; no browser is ever downloaded. Playwright passes --no-sandbox itself.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import { chromium, firefox } from "playwright-core";

function findOnPath(variable, names) {
    if (process.env[variable]) {
        return process.env[variable];
    }
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
        for (const name of names) {
            const candidate = join(folder, name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not in this folder
            }
        }
    }
    throw new Error(`no ${names[0]} on PATH (install Debian's ${names[0]}, or set ${variable})`);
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
    return chromium.launch({ executablePath: findOnPath("CHROMIUM", ["chromium", "chromium-browser"]),
        headless: true, args: quietFlags });
}

// Firefox through WebDriver BiDi.
export function launchFirefox() {
    return firefox.launch({ channel: "moz-firefox", headless: true,
        executablePath: findOnPath("FIREFOX", ["firefox-esr", "firefox"]) });
}
