// Stand-ins that a test installs in a page before its scripts run (page.addInitScript).

// requestAnimationFrame at `hertz` refreshes a second: refresh n at origin + n * 1000 / hertz ms,
// its timestamp exactly that. A refresh the page is too busy to take is dropped, as a display
// drops it: the next callback gets the newest refresh reached.
export function animationFramesAt(hertz) {
    return `(() => {
        const period = 1000 / ${hertz};
        const origin = performance.now();
        const callbacks = new Map();
        let handles = 0;
        let next = 1;
        let timer = null;
        const schedule = () => {
            if (timer === null && callbacks.size > 0) {
                const wait = origin + next * period - performance.now();
                timer = setTimeout(fire, Math.max(0, wait));
            }
        };
        const fire = () => {
            timer = null;
            next = Math.max(next, Math.floor((performance.now() - origin) / period));
            const time = origin + next * period;
            ++next;
            const due = [...callbacks.values()];
            callbacks.clear();
            for (const callback of due) {
                callback(time);
            }
            schedule();
        };
        window.requestAnimationFrame = (callback) => {
            callbacks.set(++handles, callback);
            schedule();
            return handles;
        };
        window.cancelAnimationFrame = (handle) => callbacks.delete(handle);
    })();`;
}

// The 32-bit FNV-1a hash of RGBA bytes, as the test hook takes it of the canvas.
export function frameHash(bytes) {
    let hash = 0x811c9dc5;
    for (let index = 0; index < bytes.length; ++index) {
        hash = Math.imul(hash ^ bytes[index], 0x01000193);
    }
    return hash >>> 0;
}
