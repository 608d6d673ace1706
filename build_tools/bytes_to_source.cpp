// bytes_to_source IN.bin --symbol NAME --namespace NS [--section SECTION]
//                 [--const] [--include HEADER] -o OUT.cpp
//
// Writes C++ source defining an array that holds a file's bytes (see
// byte_array_source.h).

#include <filesystem>
#include <string>
#include <vector>

#include "build_tools/byte_array_source.h"
#include "build_tools/generator_main.h"
#include "common/atomic_file.h"

// Runs in a fixed order: parse, read, format, write. The output path is first touched in the last
// step, so a bad command line, an unreadable input or a rejected name leaves an existing output as
// it was.
int main(int argc, char** argv) {
    build_tools::Generator tool("bytes_to_source",
                                "bytes_to_source IN.bin --symbol NAME --namespace NS [--section SECTION] [--const] "
                                "[--include HEADER] -o OUT.cpp");
    // The option parser fills these variables through references, so they are declared before the
    // options are registered and must stay alive until parsing is done.
    std::string inputPath;
    std::string outputPath;
    bool isConst = false;
    build_tools::ByteArraySourceOptions options;
    CLI::App& commandLine = tool.commandLine();
    commandLine.add_option("input", inputPath, "the file whose bytes the array holds")->required();
    commandLine.add_option("--symbol", options.symbol, "the array's name")->required();
    commandLine.add_option("--namespace", options.nameSpace, "its namespace")->required();
    commandLine.add_option("--section", options.section, "the object file section it goes in");
    build_tools::addOnceFlag(commandLine, "--const", isConst, "a const array");
    commandLine.add_option("--include", options.includeHeader, "the header declaring it");
    commandLine.add_option("-o", outputPath, "the source file to write")->required();
    // A status here means the run ends now with that exit code; without one, the variables above
    // hold the parsed values.
    if (const std::optional<int> status = tool.readCommandLine(argc, argv)) {
        return *status;
    }
    // Only the last path component is kept, so "assets/font.bin" becomes "font.bin" and the
    // generated source does not vary with the directory.
    options.inputName = std::filesystem::path(inputPath).filename().string();
    options.constness = isConst ? build_tools::ArrayConstness::Const : build_tools::ArrayConstness::Mutable;

    std::string error;
    std::vector<uint8_t> bytes;
    if (!tool.readInput(inputPath, bytes, error)) {
        return tool.fail(error);
    }
    std::string source;
    // The formatter is not given the input's path, so it is put before the message here.
    if (!build_tools::formatByteArraySource(bytes, options, source, error)) {
        return tool.fail(inputPath + ": " + error);
    }
    if (!common::writeFileAtomically(outputPath, source, error)) {
        return tool.fail(error);
    }
    return 0;
}
