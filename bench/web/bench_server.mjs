// The bench's own web server and the browsers it drives, with no automation protocol between
// them: each browser is started plainly on pass_bench.html?browser=NAME, and the page asks this
// server for its next job (GET /job), runs it and posts the figures back (POST /result). A
// driver such as WebDriver BiDi adds its own cost to every turn of the page's event loop (a
// promise hop in headless Firefox is several times dearer under it), which is no part of the
// page's pass.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".txt": "text/plain; charset=utf-8",
    ".css": "text/css",
    ".png": "image/png",
};

// A job waits for its browser's next GET /job; its result settles `run`'s promise.
class JobQueue {
    constructor() {
        this.jobs = [];          // [{ job, resolve, reject }], the first one handed out or next
        this.handedOut = false;
        this.waiting = null;     // a GET /job response held until a job comes
    }

    push(entry) {
        this.jobs.push(entry);
        this.handOut();
    }

    handOut() {
        if (this.waiting && this.jobs.length > 0 && !this.handedOut) {
            this.handedOut = true;
            send(this.waiting, 200, "application/json", JSON.stringify(this.jobs[0].job));
            this.waiting = null;
        }
    }

    settle(result) {
        const entry = this.jobs.shift();
        this.handedOut = false;
        if (!entry) {
            return;
        }
        if (result.error) {
            entry.reject(new Error(result.error));
        } else {
            entry.resolve(result);
        }
        this.handOut();
    }
}

function send(response, status, type, body) {
    response.writeHead(status, { "content-type": type, "cache-control": "no-store" });
    response.end(body);
}

// Serves `folder` and the job routes on 127.0.0.1 at a free port.
export async function serveBench(folder) {
    const queues = new Map();
    const queueOf = (browser) => {
        if (!queues.has(browser)) {
            queues.set(browser, new JobQueue());
        }
        return queues.get(browser);
    };
    const server = createServer((request, response) => {
        const url = new URL(request.url, "http://127.0.0.1");
        const browser = url.searchParams.get("browser") ?? "";
        if (url.pathname === "/job") {
            const queue = queueOf(browser);
            queue.waiting = response;
            queue.handOut();
            return;
        }
        if (url.pathname === "/result" && request.method === "POST") {
            let body = "";
            request.on("data", (chunk) => (body += chunk));
            request.on("end", () => {
                send(response, 204, "text/plain", "");
                queueOf(browser).settle(JSON.parse(body));
            });
            return;
        }
        const path = normalize(decodeURIComponent(url.pathname));
        if (path.split("/").includes("..")) {
            send(response, 403, "text/plain", "no");
            return;
        }
        try {
            const body = readFileSync(join(folder, path));
            send(response, 200, types[extname(path)] ?? "application/octet-stream", body);
        } catch {
            send(response, 404, "text/plain", "not found");
        }
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const url = `http://127.0.0.1:${server.address().port}`;
    return {
        url,
        // Runs `job` on the page of `browser`; resolves with the page's figures.
        run: (browser, job) => new Promise((resolve, reject) =>
            queueOf(browser).push({ job, resolve, reject })),
        close: () => {
            for (const queue of queues.values()) {
                queue.waiting?.destroy();
            }
            server.close();
        },
    };
}

// Browsers still running when this process ends, however it ends (a failed flight throws), are
// ended with it, and their profiles removed.
const running = new Map();  // process group -> profile folder
process.on("exit", () => {
    for (const [group, profile] of running) {
        try {
            process.kill(-group, "SIGKILL");
        } catch {
            // already gone
        }
        rmSync(profile, { recursive: true, force: true });
    }
});

// Starts `executable` headless on `url` in a profile folder of its own; close() ends the
// browser's whole process group (it was started as the group's leader) and removes the folder.
export function startBrowser(kind, executable, url) {
    const profile = mkdtempSync(join(tmpdir(), `bench-web-${kind}-`));
    let args;
    if (kind === "firefox") {
        // A fresh profile's first-run pages and background services stay off.
        writeFileSync(join(profile, "user.js"), [
            'user_pref("browser.shell.checkDefaultBrowser", false);',
            'user_pref("browser.startup.homepage_override.mstone", "ignore");',
            'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
            'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
            'user_pref("app.update.disabledForTesting", true);',
            'user_pref("browser.aboutwelcome.enabled", false);',
            'user_pref("extensions.update.enabled", false);',
            'user_pref("network.captive-portal-service.enabled", false);',
            'user_pref("network.connectivity-service.enabled", false);',
            ...(process.env.BENCH_FIREFOX_PREFS ?? "").split(";").filter(Boolean)
                .map((pref) => `user_pref(${pref});`),
            "",
        ].join("\n"));
        args = ["--headless", "--no-remote", "--profile", profile, url];
    } else {
        args = ["--headless=new", "--no-sandbox", `--user-data-dir=${profile}`, "--disable-gpu",
            "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync",
            ...(process.env.BENCH_CHROMIUM_FLAGS ?? "").split(" ").filter(Boolean), url];
    }
    const child = spawn(executable, args, { detached: true, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr = (stderr + chunk).slice(-4000)));
    running.set(child.pid, profile);
    let exited = false;
    const exit = new Promise((resolve) => child.on("exit", (code, signal) => {
        exited = true;
        resolve(signal ?? code);
    }));
    child.on("error", () => {});  // a browser that cannot start exits: `exit` tells
    return {
        exited: () => exited,
        // Settles when the browser's process has ended, with its status or signal.
        exit,
        stderr: () => stderr,
        close: async () => {
            if (!exited) {
                try {
                    process.kill(-child.pid, "SIGTERM");
                } catch {
                    // already gone
                }
                await new Promise((resolve) => {
                    const timer = setTimeout(() => {
                        try {
                            process.kill(-child.pid, "SIGKILL");
                        } catch {
                            // already gone
                        }
                        resolve();
                    }, 5000);
                    child.on("exit", () => {
                        clearTimeout(timer);
                        resolve();
                    });
                    if (exited) {
                        clearTimeout(timer);
                        resolve();
                    }
                });
            }
            running.delete(child.pid);
            rmSync(profile, { recursive: true, force: true });
        },
    };
}
