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


def _centre_map(extent, size):
    """For each of `extent` window pixels, the screen pixel (of `size`) under its centre."""
    result = []
    for i in range(extent):
        numerator, denominator = (2 * i + 1) * size, 2 * extent
        if numerator % denominator == 0:
            raise TestFailure(f"a window extent of {extent} puts pixel centres on screen pixel "
                              "edges; choose another window size for the test")
        result.append(numerator // denominator)
    return result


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

    columns = _centre_map(width, SCREEN_WIDTH)
    rows = _centre_map(height, SCREEN_HEIGHT)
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
