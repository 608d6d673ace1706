#pragma once

namespace frontend {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a frame `frameWidth` x 400 (720, or 640 for 8-dot cells) goes in a
// drawable area of this size: at the monitor's 4:3 shape, as large as fits,
// centred (letterboxed), the same place for either width, as a monitor
// fills its screen with both; or, with integer scaling, at the largest whole
// multiple of the frame's own size that fits, with square pixels (at 4:3
// again in an area smaller than the frame). Always inside the area.
PictureRect pictureRectIn(int outputWidth, int outputHeight, int frameWidth, bool integerScale);

}  // namespace frontend
