// psf_to_font FONT.psf.gz -o FONT.bin
//
// Converts a gzip-compressed (or plain) PSF1 or PSF2 font of 256 glyphs of
// 8x16 pixels into a 4096-byte font image in code page 437 order (see
// asset_io/psf_font.h).

#include <string>
#include <vector>

#include "asset_io/gzip_file.h"
#include "asset_io/psf_font.h"
#include "build_tools/generator_main.h"
#include "common/atomic_file.h"

int main(int argc, char** argv) {
    build_tools::Generator tool("psf_to_font", "psf_to_font FONT.psf.gz -o FONT.bin");
    build_tools::InputAndOutput paths;
    tool.takeInputAndOutput(paths, "the PSF font, compressed or not", "the font image to write");
    if (const std::optional<int> status = tool.readCommandLine(argc, argv)) {
        return *status;
    }

    std::string error;
    std::vector<uint8_t> psf;
    if (!asset_io::readGzipFileUpTo(paths.inputPath, asset_io::kMostFontFileBytes, "a font", psf, error)) {
        return tool.fail(error);
    }
    asset_io::FontImage font{};
    asset_io::GlyphOrder order = asset_io::GlyphOrder::Unchecked;
    if (!asset_io::convertPsfFont(psf, font, order, error)) {
        return tool.fail(paths.inputPath + ": " + error);
    }
    if (order == asset_io::GlyphOrder::Reordered) {
        tool.note(paths.inputPath + ": glyphs moved into code page 437 order");
    } else if (order == asset_io::GlyphOrder::Unchecked) {
        tool.note(paths.inputPath + ": no Unicode table; glyphs taken as code page 437");
    }
    if (!common::writeFileAtomically(paths.outputPath, font, error)) {
        return tool.fail(error);
    }
    return 0;
}
