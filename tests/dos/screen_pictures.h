#pragma once

// Pictures of the 80x25 text screen, as DOSBox's screenshots and the
// emulated PC's PNGs hold them, and the cells where two of them differ.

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

// The text cells (row-major, 80 x 25 of 9 x 16 pixels) where a pixel differs
// by more than DOSBox's own 6-to-8-bit colour rounding, outside the text
// row `skippedRow` (1-25, 0 for none); every cell when the sizes differ.
std::vector<int> differingCells(const Picture& dosbox, const Picture& ours, int skippedRow);

}  // namespace testing_support
