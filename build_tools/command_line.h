#pragma once

// The asset tools' command lines: options that take a value ("-o OUT",
// "--symbol NAME"), options that stand alone ("--const"), and positional
// arguments, in any order.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct CommandLineSyntax {
    std::vector<std::string_view> valueOptions;
    std::vector<std::string_view> flagOptions;
};

struct CommandLine {
    std::map<std::string, std::string, std::less<>> values;
    std::set<std::string, std::less<>> flags;
    std::vector<std::string> positional;

    std::optional<std::string> value(std::string_view option) const;
    bool has(std::string_view flag) const { return flags.contains(flag); }
};

// Parses `arguments` (argv without the program name). Fails on an unknown
// option, an option given twice, or a value option with no value.
bool parseCommandLine(std::span<const char* const> arguments, const CommandLineSyntax& syntax, CommandLine& commandLine,
                      std::string& error);

// main's arguments without the program name.
std::span<const char* const> argumentsOf(int argc, char** argv);

// Print "TOOL: MESSAGE" (and for a usage error, the usage) on stderr and
// return the exit status: 2 for a usage error, 1 for any other failure.
int reportUsageError(std::string_view tool, std::string_view usage, std::string_view message);
int reportFailure(std::string_view tool, std::string_view message);
// Print "TOOL: note: MESSAGE" on stderr, for what a successful run should tell.
void reportNote(std::string_view tool, std::string_view message);

}  // namespace assets
