#pragma once

namespace frontend {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the 720 x 400 frame goes in a drawable area of this size: at the
// monitor's 4:3 shape, as large as fits, centred (letterboxed); or, with
// integer scaling, at the largest whole multiple of its size that fits (at
// 4:3 again in an area smaller than the frame). Always inside the area.
PictureRect pictureRectIn(int outputWidth, int outputHeight, bool integerScale);

}  // namespace frontend
