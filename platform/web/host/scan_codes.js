// KeyboardEvent.code -> the make code that key sends in scan-code set 1. Keys of the extended
// set send E0h first and then this byte, which is the last one the keyboard port then holds.
// Keys missing here (Print Screen and Pause with their longer sequences, media keys, most
// Japanese and Korean keys) leave the port as it was.

const rows = [
    // The main block, row by row.
    [1, "Escape"],
    [2, "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
        "Digit0", "Minus", "Equal", "Backspace", "Tab", "KeyQ", "KeyW", "KeyE", "KeyR", "KeyT",
        "KeyY", "KeyU", "KeyI", "KeyO", "KeyP", "BracketLeft", "BracketRight", "Enter",
        "ControlLeft", "KeyA", "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL",
        "Semicolon", "Quote", "Backquote", "ShiftLeft", "Backslash", "KeyZ", "KeyX", "KeyC",
        "KeyV", "KeyB", "KeyN", "KeyM", "Comma", "Period", "Slash", "ShiftRight",
        "NumpadMultiply", "AltLeft", "Space", "CapsLock", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
        "F8", "F9", "F10", "NumLock", "ScrollLock", "Numpad7", "Numpad8", "Numpad9",
        "NumpadSubtract", "Numpad4", "Numpad5", "Numpad6", "NumpadAdd", "Numpad1", "Numpad2",
        "Numpad3", "Numpad0", "NumpadDecimal"],
    [86, "IntlBackslash", "F11", "F12"],
    // Extended keys: the byte after E0h.
    [28, "NumpadEnter", "ControlRight"],
    [53, "NumpadDivide"],
    [56, "AltRight"],
    [71, "Home", "ArrowUp", "PageUp"],
    [75, "ArrowLeft"],
    [77, "ArrowRight"],
    [79, "End", "ArrowDown", "PageDown", "Insert", "Delete"],
    [91, "MetaLeft", "MetaRight", "ContextMenu"],
];

// Each row holds consecutive codes from its first value.
export const scanCodes = new Map(
    rows.flatMap(([first, ...codes]) => codes.map((code, offset) => [code, first + offset])),
);

export const releaseOffset = 128;
