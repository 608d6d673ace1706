#include "dos/screen_pictures.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

namespace testing_support {

namespace {

constexpr uint32_t kColumns = 80;
constexpr uint32_t kLines = 400;

}  // namespace

bool readPng(const std::filesystem::path& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

std::vector<int> differingCells(const Picture& dosbox, const Picture& ours, int skippedRow, uint32_t cellHeight) {
    std::vector<int> cells;
    const uint32_t cellWidth = ours.width / kColumns;
    // A height that does not divide 400 leaves a last row of fewer lines:
    // whatever the lines past the full rows show is compared too.
    const uint32_t rows = cellHeight == 0 ? 0 : (kLines + cellHeight - 1) / cellHeight;
    // DOSBox's screenshot holds the displayed lines only (392 for 28 rows of
    // 14), the emulated PC's frame all 400, blank past the display's end:
    // those lines must be one colour throughout.
    const bool sameSize = dosbox.width == ours.width && dosbox.height <= ours.height &&
                          cellHeight != 0 &&
                          dosbox.height >= kLines / cellHeight * cellHeight && (ours.width == 720 || ours.width == 640) &&
                          ours.height == kLines &&
                          std::all_of(ours.rgb.begin() + static_cast<std::ptrdiff_t>(dosbox.height * ours.width * 3),
                                      ours.rgb.end(), [&](uint8_t value) {
                                          return value == ours.rgb[static_cast<std::size_t>(dosbox.height) * ours.width * 3];
                                      });
    for (int cell = 0; cell < static_cast<int>(kColumns * rows); ++cell) {
        const auto row = static_cast<uint32_t>(cell) / kColumns;
        const auto column = static_cast<uint32_t>(cell) % kColumns;
        if (static_cast<int>(row) == skippedRow - 1) {
            continue;
        }
        bool differs = !sameSize;
        const uint32_t lines = std::min(cellHeight, std::max(dosbox.height, row * cellHeight) - row * cellHeight);
        for (uint32_t y = 0; y < lines && !differs; ++y) {
            for (uint32_t x = 0; x < cellWidth * 3 && !differs; ++x) {
                const std::size_t at = (static_cast<std::size_t>(row) * cellHeight + y) * ours.width * 3 +
                                       static_cast<std::size_t>(column) * cellWidth * 3 + x;
                differs = std::abs(dosbox.rgb[at] - ours.rgb[at]) > 4;
            }
        }
        if (differs) {
            cells.push_back(cell);
        }
    }
    return cells;
}

}  // namespace testing_support
