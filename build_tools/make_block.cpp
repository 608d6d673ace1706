// make_block --screen SCREEN.bin --options A,B,C,D,E|builtin [--font FONT.bin]
//            [--song SONG.cmf] -o BLOCK.bin
//
// Assembles a presentation block (see common/block_assembly.h and
// formats/block_layout.h). "--options builtin" gives the built-in
// presentation's options (formats/presentation_options.h).

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "build_tools/block_options.h"
#include "build_tools/generator_main.h"
#include "common/atomic_file.h"
#include "common/block_assembly.h"
#include "formats/presentation_options.h"

// Gathers the parts in memory, builds the block and writes it last, so a failure before the write
// leaves the output path untouched.
int main(int argc, char** argv) {
    build_tools::Generator tool("make_block",
                                "make_block --screen SCREEN.bin --options A,B,C,D,E|builtin [--font FONT.bin] "
                                "[--song SONG.cmf] -o BLOCK.bin");
    std::string screenPath;
    std::string optionsText;
    // Empty when the option is not given, in which case that part of the block stays as BlockParts
    // starts it.
    std::optional<std::string> fontPath;
    std::optional<std::string> songPath;
    std::string outputPath;
    CLI::App& commandLine = tool.commandLine();
    commandLine.add_option("--screen", screenPath, "the screen image")->required();
    commandLine.add_option("--options", optionsText, "the five option bytes, or builtin")->required();
    commandLine.add_option("--font", fontPath, "the font image");
    commandLine.add_option("--song", songPath, "the CMF song");
    commandLine.add_option("-o", outputPath, "the block to write")->required();
    if (const std::optional<int> status = tool.readCommandLine(argc, argv)) {
        return *status;
    }

    std::string error;
    common::BlockParts parts;
    // The word is tested before the parser sees the text, so it need not be a valid list of bytes.
    if (optionsText == "builtin") {
        std::ranges::copy(formats::kBuiltinOptions, parts.options.begin());
    } else if (!build_tools::parseBlockOptions(optionsText, parts.options, error)) {
        // CLI11 took the text as a plain string, so a bad list is still a command line error: the
        // usage is printed and the status is 2, not 1.
        return tool.refuseCommandLine(error);
    }
    std::vector<uint8_t> screen;
    if (!tool.readInput(screenPath, screen, error)) {
        return tool.fail(error);
    }
    parts.screen = screen;
    // Declared outside the if because parts.font gets a span over these bytes, which must live
    // until buildBlock has read them; song below follows the same rule.
    std::vector<uint8_t> font;
    if (fontPath) {
        if (!tool.readInput(*fontPath, font, error)) {
            return tool.fail(error);
        }
        parts.font = std::span<const uint8_t>(font);
    }
    std::vector<uint8_t> song;
    if (songPath) {
        if (!tool.readInput(*songPath, song, error)) {
            return tool.fail(error);
        }
        parts.song = std::span<const uint8_t>(song);
    }

    common::BlockBytes block{};
    if (!common::buildBlock(parts, block, error)) {
        return tool.fail(error);
    }
    if (!common::writeFileAtomically(outputPath, block, error)) {
        return tool.fail(error);
    }
    return 0;
}
