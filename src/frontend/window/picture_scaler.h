#pragma once

// Scales frames into the window's picture rectangle on the CPU, a band of
// rows at a time, so a frame that differs from the one before in a few rows
// (a bouncing prompt line) costs a few rows. Smooth scaling is bilinear;
// sharp scaling takes the nearest dot. Pixels are packed as packRgba packs
// them.

#include <cstdint>
#include <vector>

#include "frontend/window/picture_rect.h"

namespace frontend {

struct RowSpan {
    int first = 0;
    int end = 0;  // one past the last
    bool empty() const { return end <= first; }
};

class PictureScaler {
public:
    // Scales the first `frameWidth` dots of each frame line (720, or 640 for
    // 8-dot cells) across the picture's width.
    void setGeometry(const PictureRect& picture, int frameWidth, bool smooth);
    const PictureRect& picture() const { return picture_; }

    // The rows of the picture that source rows `source` of the frame show in.
    RowSpan pictureRowsOf(RowSpan source) const;
    // Scales picture rows `rows` of `frame` (its lines kFrameWidth apart)
    // into `out`, one picture row of picture().width pixels every
    // `outPitch` pixels, starting at the first.
    void scaleRows(const uint32_t* frame, RowSpan rows, uint32_t* out, int outPitch) const;

private:
    struct Tap {
        int source = 0;      // the first of the two source dots or rows
        uint32_t weight = 0;  // of the second, 0-256
    };
    static std::vector<Tap> tapsFor(int sourceSize, int targetSize, bool smooth);
    void scaleRow(const uint32_t* source, uint32_t* out) const;

    PictureRect picture_;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    mutable std::vector<uint32_t> across_;  // source rows scaled across
};

}  // namespace frontend
