/*
 * Chooses between a whole multiple of the frame and a 4:3 shape bound by the area's height or
 * width, then centres the result.
 */
#include "frontend/window/picture_rect.h"

#include <algorithm>
#include <cstdint>

#include "pc/vga/frame.h"

namespace frontend {

PictureRect pictureRectIn(int outputWidth, int outputHeight, int frameWidth, bool integerScale) {
    using pc::vga::kFrameHeight;
    PictureRect rect;
    // The tighter direction decides: 1920 x 1080 with a 720 wide frame gives min(2, 2) = 2, so
    // 1440 x 800. frameWidth must not be 0.
    const int factor = std::min(outputWidth / frameWidth, outputHeight / kFrameHeight);
    if (integerScale && factor >= 1) {
        rect.width = frameWidth * factor;
        rect.height = kFrameHeight * factor;
    } else if (static_cast<int64_t>(outputWidth) * 3 > static_cast<int64_t>(outputHeight) * 4) {
        // The area is wider than 4:3, so height is the limit: 1920 x 1080 gives 1440 x 1080 at x =
        // 240.
        rect.height = outputHeight;
        rect.width = outputHeight * 4 / 3;
    } else {
        rect.width = outputWidth;
        rect.height = outputWidth * 3 / 4;
    }
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

}  // namespace frontend
