"""What a window shows, read from an XWD file, and the 320 x 200 screen recovered from it.

The desktop platform draws the screen into the largest 4:3 rectangle of the window, centred,
scaled nearest-neighbour: each window pixel shows the screen pixel under its centre. Everything
outside that rectangle is black.
"""

import struct

from x_session import TestFailure

SCREEN_WIDTH = 320
SCREEN_HEIGHT = 200


class PictureMismatch(TestFailure):
    """The window does not show a 320 x 200 screen the way the platform draws it."""


class WindowPicture:
    """A window's pixels: width, height and one bytes object of R, G, B triples per row."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows


def read_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    colour_count = fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
        raise TestFailure(f"xwd wrote an unexpected pixel layout: format {pixmap_format}, "
                          f"{bits_per_pixel} bits, masks {[hex(m) for m in masks]}")
    # Each pixel is one 32-bit word; in memory B G R x when least significant byte first.
    red, green, blue = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
    start = header_size + colour_count * 12
    rows = []
    for y in range(height):
        word_row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
        if len(word_row) != width * 4:
            raise TestFailure("the xwd picture is cut short")
        row = bytearray(width * 3)
        row[0::3] = word_row[red::4]
        row[1::3] = word_row[green::4]
        row[2::3] = word_row[blue::4]
        rows.append(bytes(row))
    return WindowPicture(width, height, rows)


# Where the picture must be, (x, y, width, height), in each window size the tests use: worked
# out by hand, so that a platform placing it anywhere else is caught.
PICTURE_RECTS = {
    (320, 240): (0, 0, 320, 240),  # --scale 1
    (640, 480): (0, 0, 640, 480),  # --scale 2
    (960, 720): (0, 0, 960, 720),  # the default window
    (1200, 720): (120, 0, 960, 720),  # wider than 4:3: black left and right
    (640, 600): (0, 60, 640, 480),  # taller: black above and below
    (512, 600): (0, 108, 512, 384),
    (1280, 1024): (0, 32, 1280, 960),  # fullscreen on the tests' 1280 x 1024 X screen
}


# How many window pixels show each screen pixel, in each picture size above: a pattern for the
# columns and one for the rows, repeated across the screen's 320 columns and 200 rows. Worked
# out by hand, not by the platform's arithmetic: screen pixel n spans the picture from n * k to
# (n + 1) * k window pixels (k window pixels a screen pixel) and shows in the window pixels whose
# centres, i + 1/2, fall in that span. 512 wide, k = 1.6: 0.5 and 1.5 are in column 0's [0, 1.6),
# 2.5 in column 1's [1.6, 3.2), 3.5 and 4.5 in [3.2, 4.8), 5.5 in [4.8, 6.4), 6.5 and 7.5 in
# [6.4, 8.0), and from 8 the same again. 384 high, k = 1.92: two rows each but rows 6 and 18 of
# every 25, whose spans [11.52, 13.44) and [34.56, 36.48) hold one centre each.
PIXEL_REPEATS = {
    (320, 240): ((1,), (1, 1, 2, 1, 1)),
    (640, 480): ((2,), (2, 3, 2, 3, 2)),
    (960, 720): ((3,), (4, 3, 4, 3, 4)),
    (512, 384): ((2, 1, 2, 1, 2), (2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2,
                                   2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2)),
    (1280, 960): ((4,), (5, 5, 4, 5, 5)),
}


def _screen_pixel_of(repeats, size, extent):
    """For each of `extent` window pixels, the screen pixel (of `size`) it shows, from a
    pattern of PIXEL_REPEATS."""
    if size % len(repeats) or sum(repeats) * (size // len(repeats)) != extent:
        raise TestFailure(f"PIXEL_REPEATS: {repeats} repeated over {size} screen pixels does "
                          f"not fill {extent} window pixels")
    return [n for n in range(size) for _ in range(repeats[n % len(repeats)])]


def screen_of(picture):
    """The 320 x 200 screen as R, G, B bytes, after checking the black border and that every
    window pixel equals the screen pixel under its centre."""
    size = (picture.width, picture.height)
    if size not in PICTURE_RECTS:
        # Also the window in the middle of a resize; settling takes another screenshot.
        raise PictureMismatch(f"a {size[0]}x{size[1]} window: no picture placement is written "
                              "down for that size (PICTURE_RECTS)")
    x0, y0, width, height = PICTURE_RECTS[size]
    black_row = bytes(picture.width * 3)
    for y in list(range(y0)) + list(range(y0 + height, picture.height)):
        if picture.rows[y] != black_row:
            raise PictureMismatch(f"window row {y} of the border is not black")
    left, right = x0 * 3, (x0 + width) * 3
    for y in range(y0, y0 + height):
        row = picture.rows[y]
        if row[:left] != black_row[:left] or row[right:] != black_row[right:]:
            raise PictureMismatch(f"window row {y}: the border beside the picture is not black")

    column_repeats, row_repeats = PIXEL_REPEATS[(width, height)]
    columns = _screen_pixel_of(column_repeats, SCREEN_WIDTH, width)
    rows = _screen_pixel_of(row_repeats, SCREEN_HEIGHT, height)
    first_x = [columns.index(c) for c in range(SCREEN_WIDTH)]
    first_y = [rows.index(r) for r in range(SCREEN_HEIGHT)]
    screen_rows = []
    scaled_rows = []
    for r in range(SCREEN_HEIGHT):
        row = picture.rows[y0 + first_y[r]]
        pixels = [row[(x0 + x) * 3:(x0 + x) * 3 + 3] for x in first_x]
        screen_rows.append(b"".join(pixels))
        scaled_rows.append(b"".join(pixels[c] for c in columns))
    for y in range(height):
        if picture.rows[y0 + y][left:right] != scaled_rows[rows[y]]:
            raise PictureMismatch(f"window row {y0 + y} is not screen row {rows[y]} scaled "
                                  "nearest-neighbour")
    return b"".join(screen_rows)
