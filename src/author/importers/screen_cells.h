#pragma once

// The screen the player shows: 80 columns by 25 rows, row-major, each cell
// a code page 437 character byte and then an attribute byte (bits 0-3 the
// foreground colour, 4-6 the background, 7 blink). The importers draw onto
// an ArtCanvas, 80 columns wide and as many rows high as the art: art that
// is taller is kept whole (the player scrolls it), and its 80 columns are
// those from a first column chosen, so wider art is cropped.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/block_extension.h"
#include "formats/block_layout.h"

namespace author {

constexpr std::size_t kScreenColumns = 80;
constexpr std::size_t kScreenRows = 25;
constexpr std::size_t kScreenBytes = kScreenColumns * kScreenRows * 2;
static_assert(kScreenBytes == formats::kScreenImageSize);

constexpr std::size_t kFontBytes = 256 * 16;
static_assert(kFontBytes == formats::kFontImageSize);

using ScreenCells = std::array<uint8_t, kScreenBytes>;
using FontImage = std::array<uint8_t, kFontBytes>;

// A blank cell: a space, light grey on black (the attribute DOS starts with).
constexpr uint8_t kBlankCharacter = 0x20;
constexpr uint8_t kDefaultAttribute = 0x07;

inline void fillBlank(ScreenCells& cells, uint8_t attribute = kDefaultAttribute) {
    for (std::size_t at = 0; at < cells.size(); at += 2) {
        cells[at] = kBlankCharacter;
        cells[at + 1] = attribute;
    }
}

// The most rows a canvas holds: as many as a tall screen can have. Art
// drawn below them is cropped.
constexpr std::size_t kMostArtRows = formats::extension::kMaximumRows;

// The art as it is drawn: 80 columns, those of the art's from `firstColumn`
// (from 0), and rows that grow downward as cells are drawn, at least the
// screen's 25 and at most kMostArtRows. Blank where nothing is drawn.
class ArtCanvas {
public:
    explicit ArtCanvas(std::size_t firstColumn = 0) : firstColumn_(firstColumn) { reset(kDefaultAttribute); }

    // Draws a cell at the art's column and row; one outside the canvas's
    // columns or rows is not kept.
    void put(std::size_t column, std::size_t row, uint8_t character, uint8_t attribute) {
        if (column < firstColumn_ || column - firstColumn_ >= kScreenColumns || row >= kMostArtRows) {
            return;
        }
        reach(row + 1);
        const std::size_t at = (row * kScreenColumns + column - firstColumn_) * 2;
        cells_[at] = character;
        cells_[at + 1] = attribute;
    }

    // Makes the canvas at least `rowCount` rows high (at most kMostArtRows).
    void reach(std::size_t rowCount) {
        rowCount = std::min(rowCount, kMostArtRows);
        for (std::size_t at = cells_.size(); at < rowCount * kScreenColumns * 2; at += 2) {
            cells_.push_back(kBlankCharacter);
            cells_.push_back(kDefaultAttribute);
        }
    }

    // Back to the screen's 25 rows, every cell a space in `attribute`.
    void reset(uint8_t attribute) {
        cells_.assign(kScreenBytes, kBlankCharacter);
        for (std::size_t at = 1; at < cells_.size(); at += 2) {
            cells_[at] = attribute;
        }
    }

    std::size_t rows() const { return cells_.size() / (kScreenColumns * 2); }
    std::size_t firstColumn() const { return firstColumn_; }
    // Every row, 80 cells each.
    std::vector<uint8_t>& cells() { return cells_; }
    const std::vector<uint8_t>& cells() const { return cells_; }

private:
    std::size_t firstColumn_ = 0;
    std::vector<uint8_t> cells_;
};

inline void putCell(ArtCanvas& canvas, std::size_t column, std::size_t row, uint8_t character, uint8_t attribute) {
    canvas.put(column, row, character, attribute);
}

// Places the cells of an image `width` columns wide (at least 1), given in
// row-major order, onto the canvas: cell n lands at column n % width of row
// n / width, and only those inside the canvas are kept.
class CellStream {
public:
    CellStream(ArtCanvas& canvas, std::size_t width) : canvas_(canvas), width_(width) {}

    void put(uint8_t character, uint8_t attribute) {
        canvas_.put(column_, row_, character, attribute);
        if (++column_ == width_) {
            column_ = 0;
            ++row_;
        }
        ++count_;
    }

    std::size_t count() const { return count_; }

private:
    ArtCanvas& canvas_;
    std::size_t width_ = 1;
    std::size_t column_ = 0;
    std::size_t row_ = 0;
    std::size_t count_ = 0;
};

}  // namespace author
