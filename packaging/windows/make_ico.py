"""A Windows icon from a program's menu icons: make_ico.py ICON_DIR NAME OUT.ico

ICON_DIR holds SIZExSIZE/NAME.png as the host build makes them (packaging/make_icons.py); the
.ico gets the sizes Windows shows (16 to 256), each scaled from the largest."""
import sys
from pathlib import Path

try:
    from PIL import Image
except ImportError:
    sys.exit("make_ico: needs Pillow for Debian's python3 (Debian package python3-pil)")

SIZES = [16, 24, 32, 48, 64, 128, 256]


def main(icon_dir, name, out):
    with Image.open(Path(icon_dir) / "256x256" / f"{name}.png") as icon:
        icon.convert("RGBA").save(out, format="ICO", sizes=[(s, s) for s in SIZES])


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: make_ico.py ICON_DIR NAME OUT.ico")
    main(*sys.argv[1:])
