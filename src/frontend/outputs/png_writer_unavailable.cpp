// PNG files in a build without libpng (the WebAssembly one): screenshots
// and frame folders are refused with the reason, and nothing is written.

#include "frontend/outputs/png_writer.h"

namespace frontend {

namespace {

const char* const kNoPng = "PNG files are not available in this build (it has no libpng)";

}  // namespace

bool writePng(const std::string& path, const uint32_t*, int, int, std::string& error) {
    error = "cannot write \"" + path + "\": " + kNoPng;
    return false;
}

bool writePng(const std::string& path, const uint32_t* rgbaPixels, int width, int height, int,
              std::string& error) {
    return writePng(path, rgbaPixels, width, height, error);
}

bool readPng(const std::string& path, std::vector<uint32_t>&, int&, int&, std::string& error) {
    error = "cannot read \"" + path + "\": " + kNoPng;
    return false;
}

}  // namespace frontend
