"""Makes a program's icons from a frame of its own: make_icons.py FRAME OUT_DIR NAME SIZE...

FRAME is a picture of the program's screen at its 4:3 shape (flightcap --aspect). Its centre
square, as tall as the picture, is scaled down to each SIZE and written as
OUT_DIR/SIZExSIZE/NAME.png (RGB, no time stamp, so the same frame gives the same bytes)."""
import sys
from pathlib import Path

try:
    from PIL import Image
except ImportError:
    sys.exit("make_icons: needs Pillow for Debian's python3 (Debian package python3-pil)")


def main(frame_path, out_dir, name, sizes):
    with Image.open(frame_path) as frame:
        frame = frame.convert("RGB")
    width, height = frame.size
    left = (width - height) // 2
    square = frame.crop((left, 0, left + height, height))
    for size in sizes:
        folder = Path(out_dir) / f"{size}x{size}"
        folder.mkdir(parents=True, exist_ok=True)
        square.resize((size, size), Image.Resampling.LANCZOS).save(folder / f"{name}.png")


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit("usage: make_icons.py FRAME OUT_DIR NAME SIZE...")
    main(sys.argv[1], sys.argv[2], sys.argv[3], [int(size) for size in sys.argv[4:]])
