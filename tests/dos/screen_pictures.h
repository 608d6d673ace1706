#pragma once

// Pictures of the text screen, as DOSBox's screenshots and the emulated
// PC's PNGs hold them, and the cells where two of them differ.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

bool readPng(const std::filesystem::path& path, Picture& picture);

// The text cells (row-major, 80 a row) where a pixel differs by more than
// DOSBox's own 6-to-8-bit colour rounding, outside the text row
// `skippedRow` (1 on, 0 for none). The cells are as wide as the emulated
// PC's picture says (9 dots in 720, 8 in 640) and `cellHeight` lines high,
// in as many rows as cover its 400 lines (the last one shorter when the
// height does not divide 400); every cell differs when the sizes do.
std::vector<int> differingCells(const Picture& dosbox, const Picture& ours, int skippedRow,
                                uint32_t cellHeight = 16);

}  // namespace testing_support
