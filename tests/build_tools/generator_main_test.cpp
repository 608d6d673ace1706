// The generators' command lines, read by CLI11 for each of them alike:
// checked on bytes_to_source, which takes a positional argument, options
// with values and a flag.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/atomic_file.h"
#include "support/file_contents.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Single quotes keep spaces in a path from splitting the shell word. The text must hold no single
// quote itself, as that would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct CommandLineCase {
    std::string_view name;
    std::string arguments;   // IN and OUT stand for the input and output paths.
    int exitCode;            // 2 for a bad command line.
    std::string_view shown;  // In the output file when the run succeeds, else in its messages.
};

// Matching is case-sensitive, so "in" in a file name stays as it is. The paths arrive already
// quoted.
std::string withPaths(std::string arguments, const std::string& input, const std::string& output) {
    for (const auto& [name, path] : {std::pair{std::string_view("IN"), input}, std::pair{std::string_view("OUT"), output}}) {
        // The search resumes after the inserted path, so a path that itself contains the name
        // isn't expanded again without end.
        for (size_t at = arguments.find(name); at != std::string::npos; at = arguments.find(name, at + path.size())) {
            arguments.replace(at, name.size(), path);
        }
    }
    return arguments;
}

TEST(GeneratorCommandLine, SeparatesOptionsFlagsAndArguments) {
    const fs::path folder = fs::path(testing::TempDir()) / "generator_command_line";
    // The folder's name is fixed, so leftovers of an interrupted run are cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string input = quoted((folder / "in.bin").string());
    const fs::path outputPath = folder / "out.cpp";
    const std::string output = quoted(outputPath.string());
    std::string error;
    // These two bytes are why the cases expect an array of size 2. The view's length stops at the
    // first zero byte, so the literal must contain none.
    ASSERT_TRUE(common::writeFileAtomically((folder / "in.bin").string(), std::string_view("\x01\x02"), error))
        << error;

    // The lone dash exits with 1, not 2: the command line is valid and only reading the file
    // fails. After --section, --const is taken as the value, so the expected array isn't const.
    const CommandLineCase kCases[] = {
        {"in any order", "-o OUT IN --const --symbol s --namespace n", 0, "const uint8_t s[2]"},
        {"a lone dash is an argument", "- -o OUT --symbol s --namespace n", 1, "cannot read \"-\""},
        {"a value may look like an option", "IN --section --const --symbol s --namespace n -o OUT", 0,
         "[[gnu::section(\"--const\"), gnu::used]] alignas(16) uint8_t s[2]"},
        {"an unknown option", "IN --song x --symbol s --namespace n -o OUT", 2, "usage: "},
        {"an option without its value", "IN --symbol s --namespace n -o", 2, "usage: "},
        {"an option given twice", "IN --symbol s --namespace n -o OUT -o OUT", 2, "usage: "},
        {"a flag given twice", "IN --symbol s --namespace n -o OUT --const --const", 2, "usage: "},
    };
    for (const CommandLineCase& testCase : kCases) {
        // Without this, the output of an earlier successful case would still be there when a
        // failing case checks that nothing was written.
        fs::remove(outputPath);
        const auto result =
            testing_support::runCommand(quoted(BYTES_TO_SOURCE) + " " + withPaths(testCase.arguments, input, output));
        EXPECT_EQ(result.exitCode, testCase.exitCode) << testCase.name << ": " << result.output;
        // A failing run must explain itself in its messages and leave no output file, so there is
        // nothing further to read.
        if (testCase.exitCode != 0) {
            EXPECT_NE(result.output.find(testCase.shown), std::string::npos) << testCase.name << ": " << result.output;
            EXPECT_FALSE(fs::exists(outputPath)) << testCase.name;
            continue;
        }
        const std::vector<uint8_t> written = testing_support::readBytes(outputPath);
        const std::string source(written.begin(), written.end());
        EXPECT_NE(source.find(testCase.shown), std::string::npos) << testCase.name << ":\n" << source;
    }
    fs::remove_all(folder);
}

}  // namespace
