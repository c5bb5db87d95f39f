// A video as the machine's browsers draw it: a <video> element plays the file from a blob: URL
// (the whole file fetched first, so it can seek without range requests, which the test server
// does not answer), seeks to each frame asked for, and draws it into a canvas. Each frame comes
// back sampled at the centre of every screen pixel's block, as 320 x 200 RGBA.
import { launchChromium, launchFirefox } from "./browser.mjs";

const screenWidth = 320;
const screenHeight = 200;

export const browsers = [
    { name: "chromium", launch: launchChromium },
    { name: "firefox", launch: launchFirefox },
];

// Draws frames `frames` (numbers from 0) of the video at `url` (on the page's own server) in
// `browser`; the video plays at `fps`.
export async function drawFrames(browser, pageUrl, url, frames, fps) {
    const page = await browser.newPage();
    try {
        await page.goto(pageUrl);
        const shown = await page.evaluate(
            async ({ url, frames, fps, screenWidth, screenHeight }) => {
                const response = await fetch(url);
                if (!response.ok) {
                    throw new Error(`${url}: ${response.status}`);
                }
                const blob = await response.blob();
                const video = document.createElement("video");
                video.muted = true;
                video.preload = "auto";
                const failed = new Promise((_, reject) =>
                    video.addEventListener("error", () =>
                        reject(new Error(`media error ${video.error?.code}: ${video.error?.message}`))),
                );
                const ready = new Promise((resolve) => video.addEventListener("loadeddata", resolve));
                video.src = URL.createObjectURL(blob);
                document.body.append(video);
                await Promise.race([ready, failed]);
                const canvas = document.createElement("canvas");
                canvas.width = video.videoWidth;
                canvas.height = video.videoHeight;
                const columns = video.videoWidth / screenWidth;
                const rows = video.videoHeight / screenHeight;
                const context = canvas.getContext("2d", { willReadFrequently: true });
                const pictures = [];
                for (const frame of frames) {
                    const seeked = new Promise((resolve) =>
                        video.addEventListener("seeked", resolve, { once: true }));
                    // The middle of the frame's time, clear of either neighbour.
                    video.currentTime = (frame + 0.5) / fps;
                    await Promise.race([seeked, failed]);
                    context.drawImage(video, 0, 0);
                    const drawn = context.getImageData(0, 0, canvas.width, canvas.height).data;
                    const bytes = new Uint8Array(screenWidth * screenHeight * 4);
                    for (let y = 0; y < screenHeight; ++y) {
                        const from = Math.floor(rows * y + rows / 2) * canvas.width;
                        for (let x = 0; x < screenWidth; ++x) {
                            const at = (from + Math.floor(columns * x + columns / 2)) * 4;
                            bytes.set(drawn.subarray(at, at + 4), (y * screenWidth + x) * 4);
                        }
                    }
                    let text = "";
                    for (let start = 0; start < bytes.length; start += 0x8000) {
                        text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
                    }
                    pictures.push(btoa(text));
                }
                return {
                    width: video.videoWidth,
                    height: video.videoHeight,
                    duration: video.duration,
                    pictures,
                };
            },
            { url, frames, fps, screenWidth, screenHeight },
        );
        return { ...shown, pictures: shown.pictures.map((p) => Buffer.from(p, "base64")) };
    } finally {
        await page.close();
    }
}

// Each channel's PSNR of drawn frames against the exact ones (both 320 x 200 RGBA), over all
// of them together: [red, green, blue] in dB, 100 where identical.
export function channelPsnrs(drawn, exact) {
    const errors = [0, 0, 0];
    let samples = 0;
    for (let i = 0; i < drawn.length; ++i) {
        const a = drawn[i];
        const b = exact[i];
        for (let pixel = 0; pixel < screenWidth * screenHeight; ++pixel) {
            for (let k = 0; k < 3; ++k) {
                const difference = a[4 * pixel + k] - b[4 * pixel + k];
                errors[k] += difference * difference;
            }
        }
        samples += screenWidth * screenHeight;
    }
    return errors.map((error) =>
        error === 0 ? 100 : 10 * Math.log10((255 * 255 * samples) / error));
}
