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
#include <string_view>
#include <vector>

#include "block_image.h"
#include "command_line.h"
#include "file_io.h"
#include "formats/presentation_options.h"

namespace {

constexpr std::string_view kTool = "make_block";
constexpr std::string_view kUsage =
    "make_block --screen SCREEN.bin --options A,B,C,D,E|builtin [--font FONT.bin] [--song SONG.cmf] "
    "-o BLOCK.bin";

}  // namespace

int main(int argc, char** argv) {
    assets::CommandLine commandLine;
    std::string error;
    const assets::CommandLineSyntax syntax{{"--screen", "--options", "--font", "--song", "-o"}, {}};
    if (!assets::parseCommandLine(assets::argumentsOf(argc, argv), syntax, commandLine, error)) {
        return assets::reportUsageError(kTool, kUsage, error);
    }
    if (!commandLine.positional.empty() || !commandLine.value("--screen") || !commandLine.value("--options") ||
        !commandLine.value("-o")) {
        return assets::reportUsageError(kTool, kUsage, "expected --screen, --options and -o");
    }

    assets::BlockParts parts;
    if (*commandLine.value("--options") == "builtin") {
        std::ranges::copy(formats::kBuiltinOptions, parts.options.begin());
    } else if (!assets::parseBlockOptions(*commandLine.value("--options"), parts.options, error)) {
        return assets::reportUsageError(kTool, kUsage, error);
    }
    std::vector<uint8_t> screen;
    if (!assets::readFile(*commandLine.value("--screen"), screen, error)) {
        return assets::reportFailure(kTool, error);
    }
    parts.screen = screen;
    std::vector<uint8_t> font;
    if (const std::optional<std::string> fontPath = commandLine.value("--font")) {
        if (!assets::readFile(*fontPath, font, error)) {
            return assets::reportFailure(kTool, error);
        }
        parts.font = std::span<const uint8_t>(font);
    }
    std::vector<uint8_t> song;
    if (const std::optional<std::string> songPath = commandLine.value("--song")) {
        if (!assets::readFile(*songPath, song, error)) {
            return assets::reportFailure(kTool, error);
        }
        parts.song = std::span<const uint8_t>(song);
    }

    assets::BlockImage block{};
    if (!assets::buildBlockImage(parts, block, error)) {
        return assets::reportFailure(kTool, error);
    }
    if (!assets::writeFileAtomically(*commandLine.value("-o"), block, error)) {
        return assets::reportFailure(kTool, error);
    }
    return 0;
}
