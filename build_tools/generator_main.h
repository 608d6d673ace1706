#pragma once

// What every generator's main does alike: its command line read by CLI11,
// its inputs read under one cap, its messages on stderr ("TOOL: ..."), and
// its exit statuses (2 for a bad command line, 1 for any other failure).

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace build_tools {

// Larger inputs are refused: every asset is a few kilobytes, so anything
// bigger is the wrong file.
constexpr std::size_t kMostInputBytes = 16U * 1024U * 1024U;

// The paths of a generator that makes one output of one input.
struct InputAndOutput {
    std::string inputPath;
    std::string outputPath;
};

class Generator {
public:
    // `usage` is the synopsis printed under a bad command line, as in
    // "make_screen SOURCE.txt -o SCREEN.bin".
    Generator(std::string_view name, std::string_view usage);

    // The command line to describe, before run() reads it.
    CLI::App& commandLine() { return commandLine_; }

    // Describes the command line "INPUT -o OUTPUT", both required.
    void takeInputAndOutput(InputAndOutput& paths, const std::string& inputHelp, const std::string& outputHelp);

    // Reads argv into what commandLine() binds. Returns the exit status when
    // the run ends here: 2 after a bad command line (its reason and the
    // usage on stderr), 0 after the help asked for.
    std::optional<int> readCommandLine(int argc, char** argv);

    // Prints "TOOL: MESSAGE" and the usage for a command line CLI11 took but
    // whose values are wrong, and returns the exit status 2.
    int refuseCommandLine(std::string_view message) const;

    // Reads an input whole, at most kMostInputBytes.
    bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) const;

    // Prints "TOOL: MESSAGE" and returns the exit status 1.
    int fail(std::string_view message) const;
    // Prints "TOOL: note: MESSAGE", for what a successful run should tell.
    void note(std::string_view message) const;

private:
    std::string name_;
    std::string usage_;
    CLI::App commandLine_;
};

// A flag that may be given once: CLI11 takes a repeated flag by default.
CLI::Option* addOnceFlag(CLI::App& commandLine, const std::string& name, bool& value, const std::string& help);

}  // namespace build_tools
