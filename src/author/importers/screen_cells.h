#pragma once

// The screen the player shows, as the importers build it: 80 columns by 25
// rows, row-major, each cell a code page 437 character byte and then an
// attribute byte (bits 0-3 the foreground colour, 4-6 the background, 7
// blink). Images of another size are placed in its top-left corner: what
// lies outside is cropped and what the image does not cover stays blank.

#include <array>
#include <cstddef>
#include <cstdint>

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

inline void putCell(ScreenCells& cells, std::size_t column, std::size_t row, uint8_t character,
                    uint8_t attribute) {
    if (column < kScreenColumns && row < kScreenRows) {
        const std::size_t at = (row * kScreenColumns + column) * 2;
        cells[at] = character;
        cells[at + 1] = attribute;
    }
}

// Places the cells of an image `width` columns wide (at least 1), given in
// row-major order, into the screen: cell n lands at column n % width of row
// n / width, and only those inside the screen are kept.
class CellStream {
public:
    CellStream(ScreenCells& cells, std::size_t width) : cells_(cells), width_(width) {}

    void put(uint8_t character, uint8_t attribute) {
        putCell(cells_, column_, row_, character, attribute);
        if (++column_ == width_) {
            column_ = 0;
            ++row_;
        }
        ++count_;
    }

    std::size_t count() const { return count_; }

private:
    ScreenCells& cells_;
    std::size_t width_ = 1;
    std::size_t column_ = 0;
    std::size_t row_ = 0;
    std::size_t count_ = 0;
};

}  // namespace author
