"""Makes a program's icons from a frame of its own:
make_icons.py FRAME OUT_DIR NAME SMALL_CROP SIZE...

FRAME is a picture of the program's screen at its 4:3 shape (flightcap --aspect). For sizes
above 32 its centre square, as tall as the picture, is scaled down to the size. A whole frame
at 16 to 32 pixels is a blur of the scene's colours, much alike from one program to the next, so
the small sizes show a part of it instead: SMALL_CROP, "LEFT,TOP,RIGHT,BOTTOM" as fractions of
the frame (the centre square of that part where it is not square), where the scene shows what
sets it apart, its contrast stretched (each channel from its darkest to its brightest, the
outer 1 % left out). Each is written as OUT_DIR/SIZExSIZE/NAME.png (RGB, no time stamp, so the
same frame gives the same bytes)."""
import sys
from pathlib import Path

try:
    from PIL import Image, ImageOps
except ImportError:
    sys.exit("make_icons: needs Pillow for Debian's python3 (Debian package python3-pil)")

LARGEST_SMALL_SIZE = 32


def centre_square(picture):
    width, height = picture.size
    side = min(width, height)
    left, top = (width - side) // 2, (height - side) // 2
    return picture.crop((left, top, left + side, top + side))


def main(frame_path, out_dir, name, small_crop, sizes):
    with Image.open(frame_path) as frame:
        frame = frame.convert("RGB")
    width, height = frame.size
    large = centre_square(frame)
    left, top, right, bottom = small_crop
    part = frame.crop((round(left * width), round(top * height), round(right * width),
                       round(bottom * height)))
    small = ImageOps.autocontrast(centre_square(part), cutoff=1)
    for size in sizes:
        folder = Path(out_dir) / f"{size}x{size}"
        folder.mkdir(parents=True, exist_ok=True)
        source = small if size <= LARGEST_SMALL_SIZE else large
        source.resize((size, size), Image.Resampling.LANCZOS).save(folder / f"{name}.png")


def crop_of(text):
    fractions = [float(part) for part in text.split(",")]
    if len(fractions) != 4 or not (0 <= fractions[0] < fractions[2] <= 1 and
                                   0 <= fractions[1] < fractions[3] <= 1):
        sys.exit(f"make_icons: SMALL_CROP must be LEFT,TOP,RIGHT,BOTTOM fractions, not {text}")
    return fractions


if __name__ == "__main__":
    if len(sys.argv) < 6:
        sys.exit("usage: make_icons.py FRAME OUT_DIR NAME SMALL_CROP SIZE...")
    main(sys.argv[1], sys.argv[2], sys.argv[3], crop_of(sys.argv[4]),
         [int(size) for size in sys.argv[5:]])
