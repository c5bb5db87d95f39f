// The fullscreen control: the button, or a double-click on the picture, puts the picture and its
// on-screen buttons on the whole screen, the picture at 4:3 in black (flight.css); again, or the
// browser's own way out (Esc), back. Where the browser cannot, the button is not offered.

export function offerFullscreen(element, button, canvas) {
    if (!document.fullscreenEnabled) {
        button.hidden = true;
        return;
    }
    const toggle = () => {
        const change = document.fullscreenElement ? document.exitFullscreen()
            : element.requestFullscreen({ navigationUI: "hide" });
        change.catch(() => {});  // refused (no user gesture, a policy): the page stays as it is
    };
    button.addEventListener("click", toggle);
    canvas.addEventListener("dblclick", toggle);
    document.addEventListener("fullscreenchange", () => {
        button.textContent = document.fullscreenElement ? "Leave fullscreen" : "Fullscreen";
    });
}
