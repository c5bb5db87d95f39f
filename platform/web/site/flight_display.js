// The 320 x 200 screen on a canvas of that size, scaled up by the style sheet with sharp pixels.
// The palette is a table of 256 RGBA colours; a frame of palette indices goes through it into
// one ImageData, which is put on the canvas once per frame.

export const screenWidth = 320;
export const screenHeight = 200;

// The DAC's 6-bit components on an 8-bit display: the top bits repeat into the bottom two, so
// 0 stays 0 and 63 becomes 255.
export const widenComponent = (value) => (value << 2) | (value >> 4);

export class Display {
    constructor(canvas) {
        this.context = canvas.getContext("2d", { alpha: false });
        this.image = this.context.createImageData(screenWidth, screenHeight);
        this.pixels = new Uint32Array(this.image.data.buffer);
        // Written byte by byte in RGBA order and copied as words, so the byte order of the
        // machine does not matter.
        this.tableBytes = new Uint8Array(256 * 4);
        this.table = new Uint32Array(this.tableBytes.buffer);
        for (let index = 0; index < 256; ++index) {
            this.tableBytes[index * 4 + 3] = 255;
        }
    }

    setDacEntry(index, red, green, blue) {
        const entry = this.tableBytes.subarray(index * 4, index * 4 + 3);
        entry.set([widenComponent(red), widenComponent(green), widenComponent(blue)]);
    }

    show(frame) {
        const { pixels, table } = this;
        for (let offset = 0; offset < pixels.length; ++offset) {
            pixels[offset] = table[frame[offset]];
        }
        this.context.putImageData(this.image, 0, 0);
    }

    // The blank text screen: black, whatever the palette holds.
    blank() {
        this.context.fillStyle = "#000";
        this.context.fillRect(0, 0, screenWidth, screenHeight);
    }
}
