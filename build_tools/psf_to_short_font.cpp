// psf_to_short_font FONT.psf.gz --height N --fill-from FONT16.bin -o FONT.bin
//
// Converts a gzip-compressed (or plain) PSF font of 256 or 512 glyphs of 8
// dots by N lines, with a Unicode table, into 256 glyphs of N lines in code
// page 437 order (asset_io/psf_font.h). A code page 437 character the font
// does not show takes its glyph from the 16-line font given, squeezed to N
// lines: each line ORs the 16-line glyph's lines it covers, so thin strokes
// stay. Each such code is named in a note.

#include <cstdio>
#include <string>
#include <vector>

#include "asset_io/gzip_file.h"
#include "asset_io/psf_font.h"
#include "build_tools/generator_main.h"
#include "common/atomic_file.h"

namespace {

constexpr std::size_t kTallHeight = 16;

void squeezeGlyph(const uint8_t* tall, std::size_t height, uint8_t* glyph) {
    for (std::size_t line = 0; line < height; ++line) {
        const std::size_t first = line * kTallHeight / height;
        const std::size_t end = (line + 1) * kTallHeight / height;
        uint8_t bits = 0;
        for (std::size_t from = first; from < end; ++from) {
            bits = static_cast<uint8_t>(bits | tall[from]);
        }
        glyph[line] = bits;
    }
}

}  // namespace

int main(int argc, char** argv) {
    build_tools::Generator tool("psf_to_short_font",
                                "psf_to_short_font FONT.psf.gz --height N --fill-from FONT16.bin -o FONT.bin");
    build_tools::InputAndOutput paths;
    tool.takeInputAndOutput(paths, "the PSF font, compressed or not", "the font image to write");
    std::size_t height = 0;
    std::string fillPath;
    tool.commandLine().add_option("--height", height, "the glyphs' lines")->required()->check(CLI::Range(1, 32));
    tool.commandLine().add_option("--fill-from", fillPath, "a 4096-byte 8x16 font in code page 437 order")->required();
    if (const std::optional<int> status = tool.readCommandLine(argc, argv)) {
        return *status;
    }

    std::string error;
    std::vector<uint8_t> psf;
    std::vector<uint8_t> tall;
    if (!asset_io::readGzipFileUpTo(paths.inputPath, asset_io::kMostFontFileBytes, "a font", psf, error) ||
        !tool.readInput(fillPath, tall, error)) {
        return tool.fail(error);
    }
    if (tall.size() != 256 * kTallHeight) {
        return tool.fail(fillPath + ": not a 4096-byte 8x16 font");
    }
    std::vector<uint8_t> font;
    std::vector<uint8_t> missing;
    if (!asset_io::convertPsfFontOfHeight(psf, height, font, missing, error)) {
        return tool.fail(paths.inputPath + ": " + error);
    }
    for (const uint8_t code : missing) {
        squeezeGlyph(tall.data() + code * kTallHeight, height, font.data() + code * height);
        char code_text[8];
        std::snprintf(code_text, sizeof code_text, "0x%02X", code);
        tool.note(paths.inputPath + ": no glyph for code page 437 code " + code_text +
                  "; squeezed from the 16-line font");
    }
    if (!common::writeFileAtomically(paths.outputPath, font, error)) {
        return tool.fail(error);
    }
    return 0;
}
