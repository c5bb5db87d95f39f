/*
 * Draws the frame into the window from top to bottom, one window row at a time: black around the
 * picture, and inside it palette colours picked by integer arithmetic. The rows must go in order,
 * since a row showing the same screen row as the one above is copied from it.
 */
#include "platform/desktop/frame_scaler.h"

#include <cstring>

#include "platform/desktop/picture_rect.h"

namespace {

uint32_t* rowAt(uint8_t* pixels, int pitch, int row) {
    return reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(row) * pitch);
}

void fillRow(uint32_t* row, int from, int to, uint32_t colour) {
    for (int x = from; x < to; ++x) {
        row[x] = colour;
    }
}

}  // namespace

void scaleFrame(const uint8_t* frame, const uint32_t* palette, uint32_t black, uint8_t* pixels,
                int pitch, int width, int height) {
    const PictureRect picture = pictureRect(width, height);
    const auto rowBytes = static_cast<size_t>(picture.width) * sizeof(uint32_t);
    int shownRow = -1;  // the screen row the previous window row showed
    for (int y = 0; y < height; ++y) {
        uint32_t* row = rowAt(pixels, pitch, y);
        const int inPicture = y - picture.y;
        if (inPicture < 0 || inPicture >= picture.height) {
            fillRow(row, 0, width, black);
            continue;
        }
        fillRow(row, 0, picture.x, black);
        fillRow(row, picture.x + picture.width, width, black);
        // The screen row under the window row's centre: (y + 1/2) * 200 / height, rounded down.
        const int screenRow = (2 * inPicture + 1) * screenHeight / (2 * picture.height);
        uint32_t* target = row + picture.x;
        // In a picture 480 rows high, rows 0 and 1 both give screen row 0, so row 1 is copied. The
        // start value -1 matches no screen row, so the first picture row is never copied from a
        // border.
        if (screenRow == shownRow) {
            std::memcpy(target, rowAt(pixels, pitch, y - 1) + picture.x, rowBytes);
            continue;
        }
        shownRow = screenRow;
        // Columns the same way, stepped: column = (2x + 1) * 320 / (2 * width) without a division.
        const uint8_t* source = frame + screenRow * screenWidth;
        const int denominator = 2 * picture.width;
        int column = 0;
        int remainder = screenWidth;  // (2x + 1) * 320 - column * denominator
        for (int x = 0; x < picture.width; ++x) {
            // A loop, not a single test, because a picture narrower than 320 can pass several
            // columns in one pixel: at width 160 the columns go 1, 3, 5.
            while (remainder >= denominator) {
                remainder -= denominator;
                ++column;
            }
            target[x] = palette[source[column]];
            remainder += 2 * screenWidth;
        }
    }
}
