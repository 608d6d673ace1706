/*
 * Binds a tool's options, parses its arguments and turns failures into messages on stderr and exit
 * statuses. A main first adds its options, then calls readCommandLine, which fills the bound
 * variables; a status it returns ends the run. Later errors go through refuseCommandLine or fail,
 * which print and hand back the status for main to return.
 */
#include "build_tools/generator_main.h"

#include <stdio.h>

#include "common/file_reading.h"

namespace build_tools {

namespace {

void printLine(std::string_view prefix, std::string_view text) {
    // The precisions bound each print, since a string_view need not end in a null.
    fprintf(stderr, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(), static_cast<int>(text.size()),
            text.data());
}

}  // namespace

Generator::Generator(std::string_view name, std::string_view usage)
    : name_(name), usage_(usage), commandLine_(std::string(), std::string(name)) {
    // Every option is given at most once.
    commandLine_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

void Generator::takeInputAndOutput(InputAndOutput& paths, const std::string& inputHelp,
                                   const std::string& outputHelp) {
    // CLI11 keeps references to these strings and fills them during the parse, so paths must
    // outlive readCommandLine.
    commandLine_.add_option("input", paths.inputPath, inputHelp)->required();
    commandLine_.add_option("-o", paths.outputPath, outputHelp)->required();
}

std::optional<int> Generator::readCommandLine(int argc, char** argv) {
    try {
        // CallForHelp derives from ParseError, so its handler has to stand first, or asking for
        // help would end with status 2.
        commandLine_.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        printf("usage: %s\n", usage_.c_str());
        return 0;
    } catch (const CLI::ParseError& error) {
        return refuseCommandLine(error.what());
    }
    return std::nullopt;
}

int Generator::refuseCommandLine(std::string_view message) const {
    printLine(name_ + ": ", message);
    printLine("usage: ", usage_);
    return 2;
}

bool Generator::readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) const {
    return common::readFileUpTo(path, kMostInputBytes, "an asset", bytes, error);
}

int Generator::fail(std::string_view message) const {
    printLine(name_ + ": ", message);
    return 1;
}

void Generator::note(std::string_view message) const { printLine(name_ + ": note: ", message); }

CLI::Option* addOnceFlag(CLI::App& commandLine, const std::string& name, bool& value, const std::string& help) {
    return commandLine.add_flag(name, value, help)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

}  // namespace build_tools
