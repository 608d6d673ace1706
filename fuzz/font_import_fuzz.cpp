// The font importer: raw 4096-byte fonts, PSF1 and PSF2 (with Unicode
// tables), XBin files' own fonts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "author/importers/font_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::array<uint8_t, 4096> font{};
    std::string error;
    author::importFontData(std::span<const uint8_t>(data, size), font, error);
    return 0;
}
