// A page whose scripts or program cannot load or start shows one clear message over the
// picture, seen without scrolling on a desktop window and on a phone.
//
// Needs SITE_DIR in the environment; run_e2e.sh sets it.
import assert from "node:assert/strict";
import { before, test } from "node:test";

import { browser, server, serveSiteInChromium } from "./served_site.mjs";

const siteDir = process.env.SITE_DIR;

before(() => assert.ok(siteDir, "SITE_DIR must be set"));
serveSiteInChromium(siteDir);

const missing = (route) => route.fulfill({ status: 404, body: "not here" });

const cases = [
    { what: "a missing page script", file: "page_with_sharing.js", answer: missing,
        message: /checkerfly cannot start: a part of the page .* did not load/ },
    { what: "a missing imported module", file: "flight_module.js", answer: missing,
        message: /checkerfly cannot start: a part of the page .* did not load/ },
    { what: "a module that throws as it starts", file: "flight_display.js",
        answer: (route) => route.fulfill({ contentType: "text/javascript",
            body: "export const screenWidth = 320, screenHeight = 200;\n" +
                "export class Display {}\nthrow new Error('broken display');" }),
        message: /checkerfly cannot start: a script failed .*broken display/ },
    { what: "a missing program", file: "checkerfly*.wasm", answer: missing,
        message: /checkerfly stopped: .*checkerfly(\.simd)?\.wasm: 404/ },
    { what: "a rate that is no rate", query: "?rate=fast",
        message: /rate=fast, but a rate is a whole number/ },
];

const viewports = [{ width: 1000, height: 800 }, { width: 390, height: 844 }];

test("every failure to load or start shows over the picture, without scrolling", async () => {
    for (const viewport of viewports) {
        for (const c of cases) {
            const what = `${c.what} at ${viewport.width} x ${viewport.height}`;
            const page = await browser.newPage({ viewport });
            try {
                if (c.file) {
                    await page.route(`**/${c.file}`, c.answer);
                }
                await page.goto(`${server.url}/checkerfly.html${c.query ?? ""}`);
                const notice = page.locator("#failure");
                await notice.waitFor({ state: "visible", timeout: 10_000 });
                assert.match(await notice.textContent(), c.message, what);
                const box = await notice.boundingBox();
                const canvas = await page.locator("#screen").boundingBox();
                assert.ok(box.y >= 0 && box.y + box.height <= viewport.height &&
                    box.x >= 0 && box.x + box.width <= viewport.width, `${what}: in view`);
                assert.deepEqual(box, canvas, `${what}: the message covers the picture`);
                assert.equal(await page.evaluate(() => document.body.dataset.state), "failed");
            } finally {
                await page.close();
            }
        }
    }
});
