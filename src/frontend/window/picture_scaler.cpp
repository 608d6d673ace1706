/*
 * Resamples frame dots through tables prepared ahead of time. setGeometry builds a tap for each
 * picture column and row, naming a source position and the weight of the one after it.
 * pictureRowsOf searches the row taps to find which picture rows a span of source rows reaches,
 * and scaleRows applies both tables to just the rows asked for. Geometry has to be set first,
 * since the tables start empty. scaleRows is const but fills a shared scratch buffer, so one
 * object cannot serve two threads at once.
 */
#include "frontend/window/picture_scaler.h"

#include <algorithm>

#include "pc/vga/frame.h"

namespace frontend {

namespace {

using pc::vga::kFrameHeight;
using pc::vga::kFrameWidth;

// Mixes two packed colours, `weight` (0-256) of the second, two channels
// at a time.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0) {
        return a;
    }
    const uint32_t keep = 256 - weight;
    // Red and blue share one multiplication. The weights add up to 256, so a channel reaches at
    // most 255 * 256 = 0xFF00 and cannot carry into its neighbour.
    const uint32_t redBlue = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    // Green and alpha are shifted down before the multiplication, so the products land in their
    // own bytes and need no shift afterwards.
    const uint32_t greenAlpha = ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight)) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::tapsFor(int sourceSize, int targetSize, bool smooth) {
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(targetSize, 0)));
    for (int i = 0; i < targetSize; ++i) {
        Tap& tap = taps[static_cast<std::size_t>(i)];
        if (!smooth) {
            // Doubling 400 rows to 800 gives targets 0 and 1 source 0, and targets 2 and 3 source
            // 1. The 64-bit product avoids overflow.
            tap.source = static_cast<int>(static_cast<int64_t>(i) * sourceSize / targetSize);
            continue;
        }
        // The centre of target dot i, in source dots, in 1/256ths.
        const int64_t position = ((2 * static_cast<int64_t>(i) + 1) * sourceSize * 256) / (2 * targetSize) - 128;
        // From 400 to 800, target 1 is at 192 - 128 = 64, a quarter of the way from source 0 to 1.
        // Target 0 is at -64, before the first centre, and is held at 0.
        const int64_t clamped = std::clamp<int64_t>(position, 0, (sourceSize - 1) * int64_t{256});
        tap.source = static_cast<int>(clamped >> 8);
        tap.weight = static_cast<uint32_t>(clamped & 0xFF);
        // The last source has none after it, and the scaling reads source + 1 whenever the weight
        // is not 0, so the weight has to be 0 here.
        if (tap.source >= sourceSize - 1) {
            tap.source = sourceSize - 1;
            tap.weight = 0;
        }
    }
    return taps;
}

void PictureScaler::setGeometry(const PictureRect& picture, int frameWidth, bool smooth) {
    picture_ = picture;
    columns_ = tapsFor(frameWidth, picture.width, smooth);
    rows_ = tapsFor(kFrameHeight, picture.height, smooth);
}

RowSpan PictureScaler::pictureRowsOf(RowSpan source) const {
    // Starts inverted, so that min finds the first row and the span stays empty if no row matches.
    RowSpan rows{static_cast<int>(rows_.size()), 0};
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        const Tap& tap = rows_[static_cast<std::size_t>(row)];
        // A weighted tap also depends on the next source row: a change in row 5 alone must repaint
        // a picture row whose tap is at 4 with weight 64.
        const int last = tap.weight != 0 ? tap.source + 1 : tap.source;
        if (last >= source.first && tap.source < source.end) {
            rows.first = std::min(rows.first, row);
            rows.end = row + 1;
        }
    }
    return rows.empty() ? RowSpan{} : rows;
}

void PictureScaler::scaleRow(const uint32_t* source, uint32_t* out) const {
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        const Tap& tap = columns_[column];
        const uint32_t left = source[tap.source];
        out[column] = tap.weight != 0 ? mix(left, source[tap.source + 1], tap.weight) : left;
    }
}

// Two passes: each source row the band needs is scaled across once, then
// each picture row mixes the two it lies between.
void PictureScaler::scaleRows(const uint32_t* frame, RowSpan rows, uint32_t* out, int outPitch) const {
    if (rows.empty()) {
        return;
    }
    const int firstSource = rows_[static_cast<std::size_t>(rows.first)].source;
    const Tap& lastTap = rows_[static_cast<std::size_t>(rows.end - 1)];
    // Taps never step backwards, so the first and last bound all the source rows needed. A last
    // tap at 7 with a weight also reads row 8, which makes the end 9.
    const int endSource = lastTap.source + (lastTap.weight != 0 ? 2 : 1);
    const std::size_t width = columns_.size();
    // Resizing keeps the capacity, so a band no larger than an earlier one allocates nothing.
    across_.resize(width * static_cast<std::size_t>(endSource - firstSource));
    for (int source = firstSource; source < endSource; ++source) {
        scaleRow(frame + static_cast<std::ptrdiff_t>(source) * kFrameWidth,
                 &across_[width * static_cast<std::size_t>(source - firstSource)]);
    }
    for (int row = rows.first; row < rows.end; ++row) {
        const Tap& vertical = rows_[static_cast<std::size_t>(row)];
        const uint32_t* upper = &across_[width * static_cast<std::size_t>(vertical.source - firstSource)];
        if (vertical.weight == 0) {
            std::copy(upper, upper + width, out);
        } else {
            const uint32_t* lower = upper + width;
            for (std::size_t column = 0; column < width; ++column) {
                // Mixing equal colours returns the same colour, so this test only saves work.
                out[column] = upper[column] == lower[column] ? upper[column]
                                                             : mix(upper[column], lower[column], vertical.weight);
            }
        }
        // The pitch must be at least the picture's width, or rows would overwrite each other.
        out += outPitch;
    }
}

}  // namespace frontend
