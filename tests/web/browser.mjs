// The machine's own Chromium, found on PATH (or named by CHROMIUM), and Firefox ESR (FIREFOX),
// driven by playwright-core; no browser is ever downloaded. Playwright passes --no-sandbox itself.
import { execFileSync } from "node:child_process";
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

// Firefox through WebDriver BiDi. playwright-core sends BiDi commands that older Firefox ESR
// releases do not know (Debian 12's main suite has 140, its security suite 153, which works):
// such a Firefox is named as the cause instead of a bare protocol error.
export async function launchFirefox() {
    const executablePath = findOnPath("FIREFOX", ["firefox-esr", "firefox"]);
    try {
        return await firefox.launch({ channel: "moz-firefox", headless: true, executablePath });
    } catch (error) {
        if (!/unknown command/.test(error.message)) {
            throw error;
        }
        const version = execFileSync(executablePath, ["--version"], { encoding: "utf8" }).trim();
        throw new Error(`${version} (${executablePath}) is too old for this playwright-core's ` +
            "WebDriver BiDi: install the firefox-esr of Debian's security suite", { cause: error });
    }
}
