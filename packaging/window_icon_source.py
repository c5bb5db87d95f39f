"""The C++ source of a program's window icon: window_icon_source.py ICON_PNG OUT_CPP

The icon (a square PNG made by make_icons.py) becomes programWindowIcon() of
platform/sdl/window_icon.h, its pixels as R, G, B, A bytes, which the window hands to the
window manager (_NET_WM_ICON on X11)."""
import os
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit("window_icon_source: needs Pillow for Debian's python3 (Debian package python3-pil)")


def main(icon_path, out_path):
    with Image.open(icon_path) as icon:
        icon = icon.convert("RGBA")
    size = icon.width
    data = icon.tobytes()
    rows = [", ".join(str(byte) for byte in data[at:at + 24]) for at in range(0, len(data), 24)]
    body = ",\n    ".join(rows)
    source = f"""// Made by packaging/window_icon_source.py from {icon_path.rsplit('/', 1)[-1]}.
#include "platform/sdl/window_icon.h"

namespace {{

const uint8_t pixels[{len(data)}] = {{
    {body}}};

}}  // namespace

WindowIcon programWindowIcon() {{
    return {{{size}, pixels}};
}}
"""
    with open(out_path + ".new", "w") as out:
        out.write(source)
    os.replace(out_path + ".new", out_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: window_icon_source.py ICON_PNG OUT_CPP")
    main(sys.argv[1], sys.argv[2])
