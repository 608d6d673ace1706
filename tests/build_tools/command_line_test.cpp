/*
 * Checks how a command line is split into options with values, flags and positional arguments
 * under one fixed syntax. Each row is parsed from scratch: a refused row must leave a message, and
 * an accepted one must give the listed parts.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The first list holds options that take a value, the second flags that stand alone.
const assets::CommandLineSyntax kSyntax{{"-o", "--symbol"}, {"--const"}};

struct CommandLineCase {
    std::string_view name;
    // Starts at the first real argument, without the program name.
    std::vector<const char*> arguments;
    bool valid;
    std::vector<std::string> positional;
    std::string output;  // The value of -o, when valid.
    bool isConst;
};

TEST(CommandLine, SeparatesOptionsFlagsAndArguments) {
    // An option takes the next argument as its value whatever it looks like, so "-o --const" sets
    // the output to "--const" and leaves the flag unset.
    const CommandLineCase kCases[] = {
        {"in any order", {"-o", "out.bin", "in.txt", "--const"}, true, {"in.txt"}, "out.bin", true},
        {"a lone dash is an argument", {"-", "-o", "x"}, true, {"-"}, "x", false},
        {"a value may look like an option", {"-o", "--const"}, true, {}, "--const", false},
        {"an unknown option", {"--song", "x"}, false, {}, "", false},
        {"an option without its value", {"in.txt", "-o"}, false, {}, "", false},
        {"an option given twice", {"-o", "a", "-o", "b"}, false, {}, "", false},
        {"a flag given twice", {"--const", "--const"}, false, {}, "", false},
    };
    for (const CommandLineCase& testCase : kCases) {
        assets::CommandLine commandLine;
        std::string error;
        EXPECT_EQ(assets::parseCommandLine(testCase.arguments, kSyntax, commandLine, error), testCase.valid)
            << testCase.name << ": " << error;
        if (!testCase.valid) {
            EXPECT_FALSE(error.empty()) << testCase.name;
            // After a refusal the contents of commandLine are not checked.
            continue;
        }
        EXPECT_EQ(commandLine.positional, testCase.positional) << testCase.name;
        EXPECT_EQ(commandLine.value("-o"), testCase.output) << testCase.name;
        EXPECT_EQ(commandLine.has("--const"), testCase.isConst) << testCase.name;
        // No row gives --symbol, so it must read as absent, not as an empty value.
        EXPECT_FALSE(commandLine.value("--symbol").has_value()) << testCase.name;
    }
}

}  // namespace
