// Serves a folder on 127.0.0.1 at a free port, with Python's static file server: the way the
// README serves the site, and no more than any web server does.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";

// The names of the programs whose pages the built site in `siteDir` holds, in their order.
export const siteProgramNames = (siteDir) =>
    JSON.parse(readFileSync(join(siteDir, "programs.json"), "utf8")).map((program) => program.name);

export async function serveFolder(folder) {
    const server = spawn(
        "python3",
        ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder],
        { stdio: ["ignore", "pipe", "pipe"] },
    );
    const port = await new Promise((resolve, reject) => {
        let seen = "";
        const fail = () => reject(new Error(`no port from the server: ${seen}`));
        const timer = setTimeout(fail, 10_000);
        server.stdout.on("data", (chunk) => {
            seen += chunk;
            const match = /port (\d+)/.exec(seen);
            if (match) {
                clearTimeout(timer);
                resolve(Number(match[1]));
            }
        });
        server.stderr.on("data", (chunk) => (seen += chunk));
        server.on("exit", (code) => reject(new Error(`the server exited (${code}): ${seen}`)));
    });
    return {
        url: `http://127.0.0.1:${port}`,
        close: () => server.kill(),
    };
}
