// The site served on 127.0.0.1 and the machine's Chromium, shared by the tests of one file:
// started before its first test and closed after its last. `server` and `browser` are live
// bindings, set once the hook has run.
import { after, before } from "node:test";

import { launchChromium } from "./browser.mjs";
import { serveFolder } from "./site_server.mjs";

export let server;
export let browser;

export function serveSiteInChromium(siteDir) {
    before(async () => {
        server = await serveFolder(siteDir);
        browser = await launchChromium();
    });
    after(async () => {
        await browser?.close();
        server?.close();
    });
}
