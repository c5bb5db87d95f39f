// The 320 x 200 screen on a canvas of that size, scaled up by the style sheet with sharp pixels.
// The module hands over each frame as RGBA pixels in its own memory, put on the canvas as they
// are. The palette is also a table of 256 RGBA colours here, for a frame of palette indices the
// page draws itself (the first, all index 0).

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

    // `rgba`, when given, is the frame through the palette: a view of the module's memory,
    // shown without a copy. Its ImageData is made again only when the memory is another.
    show(frame, rgba = null) {
        if (rgba) {
            if (this.moduleImage?.data.buffer !== rgba.buffer ||
                this.moduleImage.data.byteOffset !== rgba.byteOffset) {
                this.moduleImage = new ImageData(rgba, screenWidth, screenHeight);
            }
            this.context.putImageData(this.moduleImage, 0, 0);
            return;
        }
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
