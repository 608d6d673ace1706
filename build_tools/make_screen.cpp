// make_screen SOURCE.txt -o SCREEN.bin
//
// Translates a screen source (see screen_source.h) into a 4000-byte screen
// image.

#include <string>
#include <string_view>
#include <vector>

#include "build_tools/generator_main.h"
#include "build_tools/screen_source.h"
#include "common/atomic_file.h"

// Reads, parses and writes in that order, returning at the first failure, so a refused source
// never reaches the output file.
int main(int argc, char** argv) {
    build_tools::Generator tool("make_screen", "make_screen SOURCE.txt -o SCREEN.bin");
    build_tools::InputAndOutput paths;
    tool.takeInputAndOutput(paths, "the screen source", "the screen image to write");
    if (const std::optional<int> status = tool.readCommandLine(argc, argv)) {
        return *status;
    }

    std::string error;
    std::vector<uint8_t> source;
    if (!tool.readInput(paths.inputPath, source, error)) {
        return tool.fail(error);
    }
    // A view of the bytes just read, not a copy: source must stay unchanged while text is in use.
    const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    build_tools::ScreenImage image{};
    if (!build_tools::parseScreenSource(text, image, error)) {
        // The parser reports a line and column, or the end of file, so the path is put in front
        // here.
        return tool.fail(paths.inputPath + ": " + error);
    }
    if (!common::writeFileAtomically(paths.outputPath, image, error)) {
        return tool.fail(error);
    }
    return 0;
}
