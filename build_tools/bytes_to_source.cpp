// bytes_to_source IN.bin --symbol NAME --namespace NS [--section SECTION]
//                 [--const] [--include HEADER] -o OUT.cpp
//
// Writes C++ source defining an array that holds a file's bytes (see
// byte_array_source.h).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "byte_array_source.h"
#include "command_line.h"
#include "file_io.h"

namespace {

constexpr std::string_view kTool = "bytes_to_source";
constexpr std::string_view kUsage =
    "bytes_to_source IN.bin --symbol NAME --namespace NS [--section SECTION] [--const] "
    "[--include HEADER] -o OUT.cpp";

}  // namespace

// The output is written as the last step, once the input has been read and formatted, so an
// earlier failure leaves an existing output file alone.
int main(int argc, char** argv) {
    assets::CommandLine commandLine;
    std::string error;
    // The first list holds the options that consume the next argument, the second those that stand
    // alone.
    const assets::CommandLineSyntax syntax{{"--symbol", "--namespace", "--section", "--include", "-o"}, {"--const"}};
    if (!assets::parseCommandLine(assets::argumentsOf(argc, argv), syntax, commandLine, error)) {
        return assets::reportUsageError(kTool, kUsage, error);
    }
    // The parser does not know which options are required. Checking them here is also what makes
    // dereferencing their values below valid.
    if (commandLine.positional.size() != 1 || !commandLine.value("--symbol") || !commandLine.value("--namespace") ||
        !commandLine.value("-o")) {
        return assets::reportUsageError(kTool, kUsage, "expected one input file, --symbol, --namespace and -o");
    }
    const std::string inputPath = commandLine.positional[0];

    assets::ByteArraySourceOptions options;
    options.symbol = *commandLine.value("--symbol");
    options.nameSpace = *commandLine.value("--namespace");
    // An option not given becomes an empty string, which the formatter's options define as no
    // section, and likewise no header on the next line.
    options.section = commandLine.value("--section").value_or("");
    options.includeHeader = commandLine.value("--include").value_or("");
    // Only the file name is passed on, so the directory the input was read from does not reach the
    // opening comment.
    options.inputName = std::filesystem::path(inputPath).filename().string();
    options.constness = commandLine.has("--const") ? assets::ArrayConstness::Const : assets::ArrayConstness::Mutable;

    std::vector<uint8_t> bytes;
    if (!assets::readFile(inputPath, bytes, error)) {
        return assets::reportFailure(kTool, error);
    }
    std::string source;
    // The formatter sees bytes and not a path, so the path is put before its message here, as for
    // an empty input.
    if (!assets::formatByteArraySource(bytes, options, source, error)) {
        return assets::reportFailure(kTool, inputPath + ": " + error);
    }
    if (!assets::writeFileAtomically(*commandLine.value("-o"), source, error)) {
        return assets::reportFailure(kTool, error);
    }
    return 0;
}
