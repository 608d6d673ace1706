// make_screen SOURCE.txt -o SCREEN.bin
//
// Translates a screen source (see screen_source.h) into a 4000-byte screen
// image.

#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "file_io.h"
#include "screen_source.h"

namespace {

constexpr std::string_view kTool = "make_screen";
constexpr std::string_view kUsage = "make_screen SOURCE.txt -o SCREEN.bin";

}  // namespace

int main(int argc, char** argv) {
    assets::CommandLine commandLine;
    std::string error;
    if (!assets::parseCommandLine(assets::argumentsOf(argc, argv), {{"-o"}, {}}, commandLine, error)) {
        return assets::reportUsageError(kTool, kUsage, error);
    }
    // Besides refusing extra words, this makes positional[0] and the dereference of -o below
    // valid.
    if (commandLine.positional.size() != 1 || !commandLine.value("-o")) {
        return assets::reportUsageError(kTool, kUsage, "expected one source file and -o");
    }
    const std::string sourcePath = commandLine.positional[0];
    const std::string outputPath = *commandLine.value("-o");

    std::vector<uint8_t> source;
    if (!assets::readFile(sourcePath, source, error)) {
        return assets::reportFailure(kTool, error);
    }
    // The view borrows the bytes of source, so source must stay unchanged while the parser runs.
    // The size is passed explicitly, as the file's bytes have no terminating zero.
    const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    assets::ScreenImage image{};
    if (!assets::parseScreenSource(text, image, error)) {
        return assets::reportFailure(kTool, sourcePath + ": " + error);
    }
    if (!assets::writeFileAtomically(outputPath, image, error)) {
        return assets::reportFailure(kTool, error);
    }
    return 0;
}
