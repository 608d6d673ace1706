#pragma once

// The pixels of a PNG file the player or the tool wrote, for comparing
// frames whole (empty, with a test failure, when it cannot be read).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/outputs/png_writer.h"

namespace testing_support {

inline std::vector<uint32_t> pngPixels(const std::filesystem::path& png) {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    std::string error;
    EXPECT_TRUE(frontend::readPng(png.string(), pixels, width, height, error)) << error;
    return pixels;
}

}  // namespace testing_support
