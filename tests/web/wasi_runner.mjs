// Runs a WebAssembly program built for WASI in Node.js: node wasi_runner.mjs PROGRAM.wasm [ARG...]
// The program sees its arguments, standard output and error, and nothing of the file system;
// the runner exits with the program's status.
import { readFile } from "node:fs/promises";
import { WASI } from "node:wasi";

const [file, ...args] = process.argv.slice(2);
if (!file) {
    console.error("usage: node wasi_runner.mjs PROGRAM.wasm [ARG...]");
    process.exit(2);
}
const wasi = new WASI({ version: "preview1", args: [file, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(file));
// The import object by hand: Debian 12's Node.js 18 has no wasi.getImportObject().
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
process.exitCode = wasi.start(instance);
