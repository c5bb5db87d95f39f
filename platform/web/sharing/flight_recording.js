// The readings of a flight, pass by pass: what readMouseMotion, readMouseButtons and readScanCode
// returned in each pass of the frame loop, the lines of a flight recorder input script. Kept in
// four typed columns, so an hour of flight is a few megabytes and not a quarter of a million
// little arrays.

// The longest flight the page records, replays and shares: 75 minutes at 70 passes a second.
export const maxPasses = 75 * 60 * 70;

const initialCapacity = 4096;

export class Readings {
    constructor() {
        this.length = 0;
        this.allocate(initialCapacity);
    }

    allocate(capacity) {
        const grown = {
            horizontal: new Int16Array(capacity),
            vertical: new Int16Array(capacity),
            buttons: new Uint16Array(capacity),
            scanCodes: new Uint8Array(capacity),
        };
        for (const [name, column] of Object.entries(grown)) {
            if (this[name]) {
                column.set(this[name].subarray(0, this.length));
            }
            this[name] = column;
        }
    }

    // Values are stored as the devices' widths keep them (16-bit counts and mask, one byte).
    push(horizontal, vertical, buttons, scanCode) {
        if (this.length === this.scanCodes.length) {
            this.allocate(this.length * 2);
        }
        this.horizontal[this.length] = horizontal;
        this.vertical[this.length] = vertical;
        this.buttons[this.length] = buttons;
        this.scanCodes[this.length] = scanCode;
        ++this.length;
    }

    at(pass) {
        return [this.horizontal[pass], this.vertical[pass], this.buttons[pass],
            this.scanCodes[pass]];
    }

    toArray() {
        return Array.from({ length: this.length }, (_, pass) => this.at(pass));
    }

    static from(list) {
        const readings = new Readings();
        for (const reading of list) {
            readings.push(...reading);
        }
        return readings;
    }
}

// Writes down the passes as the program reads them, [h, v, buttons, scanCode] each. Past
// maxPasses it records no more and says so once.
export class FlightRecorder {
    constructor(onFull = () => {}) {
        this.readings = new Readings();
        this.full = false;
        this.onFull = onFull;
    }

    passRead(reading) {
        if (this.full) {
            return;
        }
        if (this.readings.length >= maxPasses) {
            this.full = true;
            this.onFull();
            return;
        }
        this.readings.push(...reading);
    }
}
