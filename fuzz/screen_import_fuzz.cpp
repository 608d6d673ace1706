// The art importers (.bin with SAUCE, ANSI, XBin, UTF-8 text): every input
// imported as each format in turn, so any art file is a seed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "author/importers/screen_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    for (const author::ScreenFormat format : {author::ScreenFormat::Binary, author::ScreenFormat::Ansi,
                                              author::ScreenFormat::XBin, author::ScreenFormat::Text}) {
        author::ImportedScreen screen;
        std::string error;
        author::importScreenData(std::span<const uint8_t>(data, size), format, screen, error);
    }
    return 0;
}
