#pragma once

// Tall screens for tests: extensions whose every row says which row it is
// (its first two cells hold the row number's low and high bytes), and the
// block that goes with one.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/block/block.h"
#include "formats/block_extension.h"

namespace testing_support {

namespace extension = formats::extension;

// The cells of art row `row`: its number in the first two characters, then
// characters and colours that differ from one row to the next.
inline std::vector<uint8_t> tallScreenRow(uint16_t row) {
    std::vector<uint8_t> cells(extension::kBytesPerRow);
    for (uint16_t column = 0; column < extension::kColumns; ++column) {
        uint8_t character = static_cast<uint8_t>((row * 7 + column) & 0xFF);
        if (column == 0) {
            character = static_cast<uint8_t>(row & 0xFF);
        } else if (column == 1) {
            character = static_cast<uint8_t>(row >> 8);
        }
        cells[column * 2u] = character;
        cells[column * 2u + 1] = static_cast<uint8_t>(0x01 + row % 15);
    }
    return cells;
}

// The row a row of cells says it is.
inline uint16_t artRowOf(const uint8_t* cells) { return static_cast<uint16_t>(cells[0] | (cells[2] << 8)); }

inline void putWord16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// An extension of `rows` rows as the format lays it out.
inline std::vector<uint8_t> tallScreenExtension(uint16_t rows, uint8_t selfScroll = 0) {
    std::vector<uint8_t> bytes(extension::kSignature, extension::kSignature + 4);
    putWord16(bytes, extension::kVersion1);
    const uint32_t length = extension::kCellsAtVersion1 - extension::kHeaderSize + uint32_t{rows} * extension::kBytesPerRow;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>((length >> shift) & 0xFF));
    }
    putWord16(bytes, extension::kFieldsSizeVersion1);
    putWord16(bytes, rows);
    bytes.push_back(selfScroll);
    bytes.push_back(0);
    for (uint16_t row = 0; row < rows; ++row) {
        const std::vector<uint8_t> cells = tallScreenRow(row);
        bytes.insert(bytes.end(), cells.begin(), cells.end());
    }
    return bytes;
}

// A version 2 extension of `rows` rows (0 for none) that shows the art with
// the given flags, a font of `fontHeight` lines (0 for the block's; glyph
// g's line l is g ^ l) and, with the palette flag, colour c as (c, 63 - c,
// c * 4 % 64), and the art's record last, as the format lays it out.
inline std::vector<uint8_t> artDisplayExtension(uint16_t rows, uint8_t flags, uint8_t fontHeight,
                                                const std::vector<uint8_t>& record = {}) {
    std::vector<uint8_t> bytes(extension::kSignature, extension::kSignature + 4);
    putWord16(bytes, extension::kVersion2);
    const uint32_t length = extension::kFontAtVersion2 - extension::kHeaderSize + uint32_t{fontHeight} * 256 +
                            uint32_t{rows} * extension::kBytesPerRow + static_cast<uint32_t>(record.size());
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>((length >> shift) & 0xFF));
    }
    putWord16(bytes, extension::kFieldsSizeVersion2);
    putWord16(bytes, rows);
    bytes.push_back(0);
    bytes.push_back(flags);
    bytes.push_back(fontHeight);
    for (uint8_t colour = 0; colour < 16; ++colour) {
        const bool own = (flags & extension::kOwnPalette) != 0;
        bytes.push_back(own ? colour : uint8_t{0});
        bytes.push_back(own ? static_cast<uint8_t>(63 - colour) : uint8_t{0});
        bytes.push_back(own ? static_cast<uint8_t>(colour * 4 % 64) : uint8_t{0});
    }
    putWord16(bytes, static_cast<uint16_t>(record.size()));
    for (uint16_t glyph = 0; glyph < 256 && fontHeight != 0; ++glyph) {
        for (uint8_t line = 0; line < fontHeight; ++line) {
            bytes.push_back(static_cast<uint8_t>(glyph ^ line));
        }
    }
    for (uint16_t row = 0; row < rows; ++row) {
        const std::vector<uint8_t> cells = tallScreenRow(row);
        bytes.insert(bytes.end(), cells.begin(), cells.end());
    }
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// A block whose screen image is the tall screen's first 25 rows.
template <typename Block>
Block blockForTallScreen(Block block, uint8_t promptRow) {
    for (uint16_t row = 0; row < 25; ++row) {
        const std::vector<uint8_t> cells = tallScreenRow(row);
        std::copy(cells.begin(), cells.end(), block.begin() + core::kScreenImageOffset + row * extension::kBytesPerRow);
    }
    block[core::kOptionsOffset + core::kPromptRowIndex] = promptRow;
    return block;
}

}  // namespace testing_support
