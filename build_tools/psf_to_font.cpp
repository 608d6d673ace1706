// psf_to_font FONT.psf.gz -o FONT.bin
//
// Converts a gzip-compressed (or plain) PSF1 or PSF2 font of 256 glyphs of
// 8x16 pixels into a 4096-byte font image in code page 437 order (see
// psf_font.h).

#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "file_io.h"
#include "psf_font.h"

namespace {

constexpr std::string_view kTool = "psf_to_font";
constexpr std::string_view kUsage = "psf_to_font FONT.psf.gz -o FONT.bin";

}  // namespace

int main(int argc, char** argv) {
    assets::CommandLine commandLine;
    std::string error;
    if (!assets::parseCommandLine(assets::argumentsOf(argc, argv), {{"-o"}, {}}, commandLine, error)) {
        return assets::reportUsageError(kTool, kUsage, error);
    }
    // The check comes before the two reads below, which assume one positional argument and a value
    // for -o.
    if (commandLine.positional.size() != 1 || !commandLine.value("-o")) {
        return assets::reportUsageError(kTool, kUsage, "expected one font file and -o");
    }
    const std::string fontPath = commandLine.positional[0];
    const std::string outputPath = *commandLine.value("-o");

    std::vector<uint8_t> psf;
    if (!assets::readGzipFile(fontPath, psf, error)) {
        return assets::reportFailure(kTool, error);
    }
    assets::FontImage font{};
    // convertPsfFont sets the order on each successful path, so this initial value is never what
    // the notes below report.
    assets::GlyphOrder order = assets::GlyphOrder::Unchecked;
    if (!assets::convertPsfFont(psf, font, order, error)) {
        // Conversion errors describe only the font's contents, so the path is added here.
        return assets::reportFailure(kTool, fontPath + ": " + error);
    }
    // A verified order prints nothing. The two notes cover a font whose glyphs were moved and one
    // whose order could not be checked; neither stops the conversion.
    if (order == assets::GlyphOrder::Reordered) {
        assets::reportNote(kTool, fontPath + ": glyphs moved into code page 437 order");
    } else if (order == assets::GlyphOrder::Unchecked) {
        assets::reportNote(kTool, fontPath + ": no Unicode table; glyphs taken as code page 437");
    }
    // The image is written raw, without a header: 256 glyphs of 16 bytes give the 4096 bytes of
    // the file.
    if (!assets::writeFileAtomically(outputPath, font, error)) {
        return assets::reportFailure(kTool, error);
    }
    return 0;
}
