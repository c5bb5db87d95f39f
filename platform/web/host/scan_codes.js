// KeyboardEvent.code -> the last byte that key sends in scan-code set 1, pressed and released:
// what the keyboard port then holds. Most keys send their make code, and the make code + 128 on
// release; keys of the extended set send E0h first and then the byte of their twin without the
// prefix. Print Screen and Pause send longer sequences of their own. Keys missing here (media
// keys, most Japanese and Korean keys) send nothing and leave the port as it was. The desktop
// platform keeps the same table (platform/sdl/scan_code_map.cpp).

// Esc's make code: the byte that ends a program when its keyboard sample finds it.
export const escPressCode = 1;
export const releaseOffset = 128;

const rows = [
    // The main block, row by row.
    [escPressCode, "Escape"],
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
    // The ISO keyboard's # key, where the US keyboard's backslash is, sends the same code.
    [43, "IntlHash"],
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
const makeCodes = new Map(
    rows.flatMap(([first, ...codes]) => codes.map((code, offset) => [code, first + offset])),
);

const ownSequences = new Map([
    ["PrintScreen", { press: 0x37, release: 0xaa }],  // E0 2A E0 37, and E0 B7 E0 AA
    ["Pause", { press: 0xc5, release: 0 }],           // E1 1D 45 E1 9D C5, and nothing
]);

// The last bytes of the key's press and release sequences; 0 where it sends nothing.
export function setOneBytes(code) {
    const own = ownSequences.get(code);
    if (own) {
        return own;
    }
    const make = makeCodes.get(code);
    return make === undefined ? { press: 0, release: 0 }
        : { press: make, release: make + releaseOffset };
}

// The port after a press (or a repeat) or a release of the key: the last byte the keyboard sent.
export function portAfter(lastByte, code, released) {
    const bytes = setOneBytes(code);
    const sent = released ? bytes.release : bytes.press;
    return sent === 0 ? lastByte : sent;
}

// Every key that sends something.
export const sendingKeys = () => [...makeCodes.keys(), ...ownSequences.keys()];
