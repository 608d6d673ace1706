#include "dos/screen_pictures.h"

#include <png.h>

#include <cstdlib>

namespace testing_support {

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

std::vector<int> differingCells(const Picture& dosbox, const Picture& ours, int skippedRow) {
    std::vector<int> cells;
    const bool sameSize = dosbox.width == ours.width && dosbox.height == ours.height && ours.width == 720 &&
                          ours.height == 400;
    for (int cell = 0; cell < 80 * 25; ++cell) {
        if (cell / 80 == skippedRow - 1) {
            continue;
        }
        bool differs = !sameSize;
        for (uint32_t y = 0; y < 16 && !differs; ++y) {
            for (uint32_t x = 0; x < 9 * 3 && !differs; ++x) {
                const std::size_t at = (static_cast<std::size_t>(cell / 80) * 16 + y) * 720 * 3 +
                                       static_cast<std::size_t>(cell % 80) * 27 + x;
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
