// The sizes of shared-flight links for a fixed set of flights at 70 passes a second, the table in
// docs/performance.md:  node tests/web/link_sizes.mjs
// The flights are made by rule (a seeded generator for the hand's tremor), so every run gives
// the same sizes.
import "./deflate_raw_streams.mjs";
import { pathToFileURL } from "node:url";

import { encodeFlight } from "../../platform/web/sharing/flight_link.js";
import { Readings } from "../../platform/web/sharing/flight_recording.js";

export const passesPerSecond = 70;
// What a link of a 60-second flight may take, address and fragment together.
export const linkBudget = 8 * 1024;
// A typical address in front of the fragment.
const address = "https://example.org/flights/checkerfly.html#";

function generator(seed) {
    let state = seed >>> 0;
    return () => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
}

const heldFor = (seconds, everySeconds, time) => Math.floor(time / everySeconds) %
    Math.round(everySeconds / seconds) === 0;

// Each flight: (pass, time in seconds, random) -> [h, v, buttons, scanCode].
const flights = [
    {
        name: "still: the mouse at rest, no button",
        pass: () => [0, 0, 0, 0],
    },
    {
        name: "steady: a constant turn, a nudge of the horizon every 2 s, the left button " +
            "held 3 s in every 6",
        pass: (pass, time) => [2, pass % 140 === 0 ? 1 : 0, Math.floor(time / 3) % 2, 0],
    },
    {
        name: "by hand: a wavering turn with tremor on both axes, buttons held now and then, " +
            "a key pressed every 10 s",
        pass: (pass, time, random) => [
            Math.round(6 * Math.sin(time / 1.3) + (random() - 0.5) * 4),
            Math.round(1.5 * Math.sin(time / 2.1) + (random() - 0.5) * 2),
            Math.floor(time / 4) % 3 === 1 ? 1 : heldFor(1, 10, time + 5) ? 2 : 0,
            Math.floor(time) % 10 === 9 ? (time % 1 < 0.2 ? 57 : 185) : 0,
        ],
    },
];

export function sampleFlights() {
    return flights.map(({ name, pass }) => ({
        name,
        readings(seconds) {
            const random = generator(13);
            const readings = new Readings();
            for (let k = 0; k < seconds * passesPerSecond; ++k) {
                readings.push(...pass(k, k / passesPerSecond, random));
            }
            return readings;
        },
    }));
}

async function printTable() {
    const durations = [[10, "10 s"], [60, "60 s"], [300, "5 min"]];
    console.log(`| flight | ${durations.map(([, label]) => label).join(" | ")} |`);
    console.log(`|---|${durations.map(() => "---:").join("|")}|`);
    for (const flight of sampleFlights()) {
        const sizes = [];
        for (const [seconds] of durations) {
            const fragment = await encodeFlight("checkerfly", flight.readings(seconds));
            sizes.push(`${(address.length + fragment.length).toLocaleString("en")} B`);
        }
        console.log(`| ${flight.name} | ${sizes.join(" | ")} |`);
    }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
    await printTable();
}
